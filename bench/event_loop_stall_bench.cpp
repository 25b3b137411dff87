// SPDX-License-Identifier: MIT
// How long the window's thread stays away from its event loop while the meter is polled: the
// longest single event dispatch over SECONDS (default 30) of polling a simulated meter, with a
// meter that answers and with a silent one; beside it the same measurement over a cycle that
// reads each reply with the blocking read, and the window on a meter another laserpower holds:
// naming and joining it, joined, and taking it over; and the window serving its web page to 50
// browsers and a scrape a second, the clients in processes of their own. Usage:
// event_loop_stall_bench [SECONDS]
#include "connected_window.h"
#include "forked_web_clients.h"
#include "laserpower_environment.h"
#include "meter_commands.h"
#include "meter_simulator.h"
#include "polling_pace.h"
#include "timed_application.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace {

// The window's own polling cycle against the meter.
double pollingCycleStallMs(TimedApplication& application, SimFault fault, int seconds) {
    QTemporaryDir portsDir;
    MeterSimulator meter(SimOptions::deterministic());
    meter.linkAs(portsDir.path().toStdString(), 1);
    const ConnectedWindow window(portsDir.path());
    meter.setFault(fault);
    // The window's first layout and chart drawing happen once, at start, not while polling.
    application.longestDispatchMs(1);
    return application.longestDispatchMs(seconds);
}

// The window on a meter that `laserpower watch` holds: the port list naming the holder and OK
// joining it, then its readings through the socket, then the holder killed and the meter taken
// over; the longest dispatch of each stage.
struct SharedMeterStalls {
    double joiningMs = 0.0;
    double readingMs = 0.0;
    double takingOverMs = 0.0;
};

SharedMeterStalls sharedMeterStalls(TimedApplication& application, int seconds) {
    QTemporaryDir portsDir;
    MeterSimulator meter(SimOptions::deterministic());
    meter.linkAs(portsDir.path().toStdString(), 1);
    QProcess holder;
    SharedMeterStalls stalls;
    ConnectedWindow window(portsDir.path(), [&] {
        holder.setProcessEnvironment(laserpowerEnvironment(portsDir.path()));
        holder.start(QStringLiteral(LASERPOWER_PROGRAM), {QStringLiteral("watch")});
        holder.waitForReadyRead(5000);
    });
    stalls.joiningMs = application.longestDispatchMs(1);
    if (!window.form().benchMeter(0).isShared()) {
        std::fprintf(stderr, "the window did not join the holder\n");
        std::exit(1);
    }
    stalls.readingMs = application.longestDispatchMs(seconds);
    holder.kill();
    holder.waitForFinished();
    stalls.takingOverMs = application.longestDispatchMs(3);
    if (window.form().benchMeter(0).isShared()) {
        std::fprintf(stderr, "the window did not take the meter over\n");
        std::exit(1);
    }
    return stalls;
}

// The window's polling cycle with its web page served (View > Web page) to kBrowsers browsers
// following the feed and a scrape of /metrics a second.
constexpr int kBrowsers = 50;

double webPageStallMs(TimedApplication& application, int seconds) {
    QTemporaryDir portsDir;
    MeterSimulator meter(SimOptions::deterministic());
    meter.linkAs(portsDir.path().toStdString(), 1);
    ConnectedWindow window(portsDir.path());
    if (!window.form().serveWebPage(WebPageChoice{QStringLiteral("127.0.0.1"), 0, QString()})) {
        std::fprintf(stderr, "the window did not serve its web page\n");
        std::exit(1);
    }
    ForkedWebClients clients(quint16(QUrl(*window.form().webPageUrl()).port()));
    for (int i = 0; i < kBrowsers; ++i) {
        clients.startBrowser();
    }
    clients.startScraper();
    // Their joining is not part of the steady cost, and it is then seen that none was refused.
    application.longestDispatchMs(2);
    if (!clients.allRunning()) {
        std::fprintf(stderr, "a browser was refused the feed or lost it\n");
        std::exit(1);
    }
    const double longestMs = application.longestDispatchMs(seconds);
    // Followed to the end: a browser dropped on the way would have lightened the load measured.
    if (!clients.allRunning()) {
        std::fprintf(stderr, "a browser lost its feed while measured\n");
        std::exit(1);
    }
    return longestMs;
}

// One query and its reply every 400 ms, the reply read with the blocking read on the GUI thread.
double blockingReadStallMs(TimedApplication& application, SimFault fault, int seconds) {
    MeterSimulator meter(SimOptions::deterministic());
    SerialLink link;
    link.open(QString::fromStdString(meter.devicePath()));
    meter.setFault(fault);
    bool awaitingReply = false;
    QTimer cycle;
    cycle.setTimerType(Qt::PreciseTimer);
    cycle.setInterval(kPollingInterval);
    QObject::connect(&cycle, &QTimer::timeout, [&] {
        if (awaitingReply) {
            link.read();
        } else {
            link.write(kPowerQuery);
        }
        awaitingReply = !awaitingReply;
    });
    cycle.start();
    application.longestDispatchMs(1);
    return application.longestDispatchMs(seconds);
}

} // namespace

int main(int argc, char** argv) {
    TimedApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    for (const auto& [name, fault] : {std::pair{"meter answering", SimFault::None},
                                      std::pair{"silent meter", SimFault::Silent}}) {
        const double cycle = pollingCycleStallMs(application, fault, seconds);
        const double blocking = blockingReadStallMs(application, fault, seconds);
        std::printf("%s, %d s: longest time away from the event loop %.1f ms (target <= 5 ms); "
                    "with the blocking read %.1f ms; ratio %.3f\n",
                    name, seconds, cycle, blocking, cycle / blocking);
    }
    const SharedMeterStalls shared = sharedMeterStalls(application, seconds);
    std::printf("a meter laserpower watch holds: longest time away from the event loop while the "
                "port list names it and OK joins it (layout switch included) %.1f ms, joined "
                "%d s %.1f ms, taking it over once it is killed %.1f ms (target <= 5 ms)\n",
                shared.joiningMs, seconds, shared.readingMs, shared.takingOverMs);
    std::printf("the window serving its web page to %d browsers and a scrape a second, %d s: "
                "longest time away from the event loop %.1f ms (target <= 5 ms)\n",
                kBrowsers, seconds, webPageStallMs(application, seconds));
    return 0;
}

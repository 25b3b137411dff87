// SPDX-License-Identifier: MIT
// How long the window's thread stays away from its event loop while the meter is polled: the
// longest single event dispatch over SECONDS (default 30) of polling a simulated meter, with a
// meter that answers and with a silent one; beside it the same measurement over a cycle that
// reads each reply with the blocking read, and the window on a meter another laserpower holds:
// naming and joining it, joined, and taking it over; and the window serving its web page to 50
// browsers and a scrape a second, the clients in processes of their own; recording a run at
// interval 0 with 1 meter and with 4 meters and a ratio, the meters in processes of their own;
// and a run during which the meter's device is unplugged and plugged in again. Usage:
// event_loop_stall_bench [SECONDS]
#include "connected_window.h"
#include "forked_web_clients.h"
#include "laserpower_environment.h"
#include "meter_commands.h"
#include "meter_sim_process.h"
#include "meter_simulator.h"
#include "polling_pace.h"
#include "recording_window.h"
#include "timed_application.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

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

// The window recording a run at interval 0 on COM1 with COM2.. up to `meters` and the ratio.
double recordingStallMs(TimedApplication& application, const QString& portsDir, std::size_t meters,
                        int seconds) {
    ConnectedWindow window(portsDir);
    TForm1& form = window.form();
    form.show();
    addBenchMeters(form, meters);
    application.longestDispatchMs(1);
    startRunAtIntervalZero(form);
    const double longestMs = application.longestDispatchMs(seconds);
    form.Stop1->Click();
    return longestMs;
}

// A run at interval 0 during which the meter's device goes, as a USB adapter pulled out, and
// comes back as another device linked as the same port, as the link's recovery tests do it.
double unplugReplugStallMs(TimedApplication& application) {
    QTemporaryDir portsDir;
    auto meter = std::make_unique<MeterSimulator>(SimOptions::deterministic());
    meter->linkAs(portsDir.path().toStdString(), 1);
    ConnectedWindow window(portsDir.path());
    TForm1& form = window.form();
    form.show();
    const auto readingShown = [&] { return form.Edit3->text().startsWith(QStringLiteral(" P=")); };
    if (!runUntil(readingShown, 10'000)) {
        benchFailed("the simulated meter gives no reading");
    }
    startRunAtIntervalZero(form);
    application.longestDispatchMs(1);
    QTimer::singleShot(1000, [&] { meter->setFault(SimFault::HangUp); });
    QTimer::singleShot(3000, [&] {
        meter = std::make_unique<MeterSimulator>(SimOptions::deterministic());
        meter->linkAs(portsDir.path().toStdString(), 1);
    });
    const std::int64_t rowsBefore = form.Recorder.points().count();
    const double longestMs = application.longestDispatchMs(7);
    if (!readingShown() || form.Recorder.points().count() == rowsBefore) {
        benchFailed("the meter plugged in again gives no reading");
    }
    form.Stop1->Click();
    return longestMs;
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
    {
        QTemporaryDir portsDir;
        std::vector<std::unique_ptr<MeterSimProcess>> simulators;
        for (int port = 1; port <= 4; ++port) {
            // The second reads in W, so that the ratio converts units as a real bench's would.
            simulators.push_back(std::make_unique<MeterSimProcess>(
                portsDir.path(), port, port == 2 ? QStringLiteral("W") : QStringLiteral("mW")));
        }
        const double one = recordingStallMs(application, portsDir.path(), 1, seconds);
        const double four = recordingStallMs(application, portsDir.path(), 4, seconds);
        std::printf("recording at interval 0, %d s: longest time away from the event loop 1 meter "
                    "%.1f ms, 4 meters and a ratio %.1f ms (target <= 5 ms each); 4 against 1: "
                    "%.2f\n",
                    seconds, one, four, four / one);
    }
    std::printf("a run at interval 0 with the meter unplugged and plugged in again: longest time "
                "away from the event loop %.1f ms (target <= 5 ms)\n",
                unplugReplugStallMs(application));
    return 0;
}

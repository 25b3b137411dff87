// SPDX-License-Identifier: MIT
// How long the window's thread stays away from its event loop while the meter is polled: the
// longest lateness of a 1 ms timer over SECONDS (default 30) of polling a simulated meter, with a
// meter that answers and with a silent one; beside it the same measurement over a cycle that
// reads each reply with the blocking read.
// Usage: event_loop_stall_bench [SECONDS]
#include "connected_window.h"
#include "meter_commands.h"
#include "meter_simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// The longest gap between two ticks of a 1 ms timer, less the millisecond itself, while the
// event loop runs for the given time.
double longestStallMs(int seconds) {
    QElapsedTimer sinceLast;
    qint64 longestNs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (sinceLast.isValid()) {
            longestNs = std::max(longestNs, sinceLast.nsecsElapsed());
        }
        sinceLast.start();
    });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    probe.start();
    loop.exec();
    return std::max(0.0, double(longestNs) / 1e6 - 1.0);
}

// The window's own polling cycle against the meter.
double pollingCycleStallMs(SimFault fault, int seconds) {
    QTemporaryDir portsDir;
    MeterSimulator meter(SimOptions::deterministic());
    meter.linkAs(portsDir.path().toStdString(), 1);
    const ConnectedWindow window(portsDir.path());
    meter.setFault(fault);
    return longestStallMs(seconds);
}

// One query and its reply every 400 ms, the reply read with the blocking read on the GUI thread.
double blockingReadStallMs(SimFault fault, int seconds) {
    MeterSimulator meter(SimOptions::deterministic());
    SerialLink link;
    link.open(QString::fromStdString(meter.devicePath()));
    meter.setFault(fault);
    bool awaitingReply = false;
    QTimer cycle;
    cycle.setTimerType(Qt::PreciseTimer);
    cycle.setInterval(200);
    QObject::connect(&cycle, &QTimer::timeout, [&] {
        if (awaitingReply) {
            link.read();
        } else {
            link.write(kPowerQuery);
        }
        awaitingReply = !awaitingReply;
    });
    cycle.start();
    return longestStallMs(seconds);
}

} // namespace

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    for (const auto& [name, fault] : {std::pair{"meter answering", SimFault::None},
                                      std::pair{"silent meter", SimFault::Silent}}) {
        const double cycle = pollingCycleStallMs(fault, seconds);
        const double blocking = blockingReadStallMs(fault, seconds);
        std::printf("%s, %d s: longest time away from the event loop %.1f ms (target <= 5 ms); "
                    "with the blocking read %.1f ms; ratio %.3f\n",
                    name, seconds, cycle, blocking, cycle / blocking);
    }
    return 0;
}

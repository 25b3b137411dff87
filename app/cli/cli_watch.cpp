// SPDX-License-Identifier: MIT
// watch: a line per accepted reading of each meter, or the last ones every so many seconds, until
// stopped.
#include "cli_bench.h"
#include "cli_bench_lines.h"
#include "cli_commands.h"

#include <QCoreApplication>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

int runWatch(const CliOptions& options) {
    SteadyClock clock;
    CliBench bench(clock, options, "watch");
    LineOutput out(STDOUT_FILENO);
    BenchLines lines(out, options.format, true, bench.several(), bench.ratio());
    const Clock::TimePoint started = clock.now();
    const auto answering = [&](std::size_t index) {
        return bench.meter(index).meter().linkState() == MeterLinkState::Answering;
    };

    // Each reading at the time its meter took it, and the ratio's line after each of its
    // numerator's; the last ones again, every so often, at the time they are printed.
    const auto print = [&](std::size_t index, double power, const QDateTime& moment) {
        const double elapsedSec = std::chrono::duration<double>(clock.now() - started).count();
        lines.reading({moment, elapsedSec, power, unitSymbol(bench.meter(index).meter().unit()),
                       bench.meter(index).portName()});
        if (bench.isNumerator(index)) {
            lines.ratio(moment, elapsedSec, bench.ratioFraction());
        }
        // A reader that has gone ends the watch quietly.
        if (out.failed()) {
            QCoreApplication::exit();
        }
    };
    QTimer every;
    if (options.everySec) {
        QObject::connect(&every, &QTimer::timeout, [&] {
            for (std::size_t index = 0; index < bench.size(); ++index) {
                if (bench.newest(index) && answering(index)) {
                    print(index, bench.newest(index)->power, clock.wallTime());
                }
            }
        });
        every.start(static_cast<int>(std::lround(*options.everySec * 1000.0)));
    }
    bench.onReading = [&](std::size_t index, const TimedPower& reading) {
        if (!options.everySec) {
            print(index, reading.power, QDateTime::fromMSecsSinceEpoch(reading.clockMs));
        }
    };
    for (std::size_t index = 0; index < bench.size(); ++index) {
        // Each meter lost, found again or its holder gone is told with its port; the others go on.
        bench.meter(index).tellLinkChanges();
        bench.meter(index).afterTick = [&] {
            if (out.readerGone()) {
                QCoreApplication::exit();
            }
        };
    }
    bench.open();
    QCoreApplication::exec();
    bench.close();
    if (out.failed() && out.error() != EPIPE) {
        std::fprintf(stderr, "laserpower watch: standard output failed: %s\n",
                     std::strerror(out.error()));
        return kExitNotDone;
    }
    return kExitDone;
}

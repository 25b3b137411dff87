// SPDX-License-Identifier: MIT
// watch: a line per accepted reading of each meter, or each one's newest every so many seconds,
// until stopped.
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
#include <vector>

int runWatch(const CliOptions& options) {
    SteadyClock clock;
    CliBench bench(clock, options, "watch");
    LineOutput out(STDOUT_FILENO);
    BenchLines lines(out, options.format, true, bench.several(), bench.ratio());
    const Clock::TimePoint started = clock.now();

    // Each reading at the time its meter took it, and the ratio's line after each of its
    // numerator's, both as they were when the reading came.
    struct WatchLine {
        ReadingLine reading;
        bool withRatio;
        std::optional<double> ratio;
    };
    const auto lineOf = [&](std::size_t index, const TimedPower& reading) {
        const double elapsedSec = std::chrono::duration<double>(clock.now() - started).count();
        return WatchLine{{QDateTime::fromMSecsSinceEpoch(reading.clockMs), elapsedSec,
                          reading.power, unitSymbol(reading.unit), bench.meter(index).portName()},
                         bench.isNumerator(index),
                         bench.ratioFraction()};
    };
    const auto print = [&](const WatchLine& line) {
        lines.reading(line.reading);
        if (line.withRatio) {
            lines.ratio(line.reading.moment, line.reading.elapsedSec, line.ratio);
        }
        // A reader that has gone ends the watch quietly.
        if (out.failed()) {
            QCoreApplication::exit();
        }
    };
    // With --every, each meter's newest line not printed yet: a reading is printed once at most,
    // and never one from before its meter was lost.
    std::vector<std::optional<WatchLine>> unprinted(bench.size());
    QTimer every;
    if (options.everySec) {
        QObject::connect(&every, &QTimer::timeout, [&] {
            for (std::size_t index = 0; index < bench.size(); ++index) {
                // A meter lost since its line came has no newest reading.
                if (unprinted[index] && bench.newest(index)) {
                    print(*unprinted[index]);
                }
                unprinted[index].reset();
            }
        });
        every.start(static_cast<int>(std::lround(*options.everySec * 1000.0)));
    }
    bench.onReading = [&](std::size_t index, const TimedPower& reading) {
        if (options.everySec) {
            unprinted[index] = lineOf(index, reading);
        } else {
            print(lineOf(index, reading));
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

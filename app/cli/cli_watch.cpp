// SPDX-License-Identifier: MIT
// watch: a line per accepted reading, or the last reading every so many seconds, until stopped.
#include "cli_commands.h"
#include "cli_meter.h"
#include "cli_output.h"
#include "csv_row.h"
#include "reading_lines.h"

#include <QCoreApplication>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

std::string watchLine(OutputFormat format, const ReadingLine& reading, const std::string& port) {
    switch (format) {
    case OutputFormat::Csv:
        return csvRow(reading.moment, reading.elapsedSec, reading.power);
    case OutputFormat::Jsonl:
        return jsonLine(reading);
    case OutputFormat::Influx:
        return influxLine(reading, port);
    case OutputFormat::Text:
        break;
    }
    return textLine(reading);
}

} // namespace

int runWatch(const CliOptions& options) {
    SteadyClock clock;
    CliMeter meter(clock, choosePort(options.port), "watch");
    meter.tellLinkChanges();
    LineOutput out(STDOUT_FILENO);
    const Clock::TimePoint started = clock.now();
    bool headerWritten = false;
    std::optional<double> lastReading;

    // Each reading at the time its meter took it; the last one again, every so often, at the time
    // it is printed.
    const auto print = [&](double power, const QDateTime& moment) {
        const char* unit = unitSymbol(meter.meter().unit());
        if (!headerWritten && options.format == OutputFormat::Csv) {
            headerWritten = true;
            out.write(csvHeaderRow(unit));
        }
        const std::chrono::duration<double> elapsed = clock.now() - started;
        out.write(
            watchLine(options.format, {moment, elapsed.count(), power, unit}, meter.portName()));
        // A reader that has gone ends the watch quietly.
        if (out.failed()) {
            QCoreApplication::exit();
        }
    };
    QTimer every;
    if (options.everySec) {
        QObject::connect(&every, &QTimer::timeout, [&] {
            if (lastReading && meter.meter().linkState() == MeterLinkState::Answering) {
                print(*lastReading, clock.wallTime());
            }
        });
        every.start(static_cast<int>(std::lround(*options.everySec * 1000.0)));
    }
    meter.onReading = [&](double power, std::int64_t clockMs) {
        lastReading = power;
        if (!options.everySec) {
            print(power, QDateTime::fromMSecsSinceEpoch(clockMs));
        }
    };
    meter.afterTick = [&] {
        if (out.readerGone()) {
            QCoreApplication::exit();
        }
    };
    meter.open();
    QCoreApplication::exec();
    meter.close();
    if (out.failed() && out.error() != EPIPE) {
        std::fprintf(stderr, "laserpower watch: standard output failed: %s\n",
                     std::strerror(out.error()));
        return kExitNotDone;
    }
    return kExitDone;
}

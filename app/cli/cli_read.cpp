// SPDX-License-Identifier: MIT
// read: a number of readings as they arrive; info: the meter's unit and parameters.
#include "cli_commands.h"
#include "cli_meter.h"
#include "cli_output.h"
#include "csv_row.h"
#include "meter_commands.h"
#include "reading_lines.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace {

std::string readingLine(OutputFormat format, const ReadingLine& reading) {
    switch (format) {
    case OutputFormat::Csv:
        return csvRow(reading.moment, reading.elapsedSec, reading.power);
    case OutputFormat::Jsonl:
        return jsonLine(reading);
    default:
        return shortestNumber(reading.power) + ' ' + std::string(reading.unitSymbol);
    }
}

void sayNoAnswer(const CliMeter& meter) {
    std::fprintf(stderr,
                 "laserpower: the meter on %s did not answer within %d s; check that it is on "
                 "and its cable plugged in.\n",
                 meter.portName().c_str(), kAnswerTimeMs / 1000);
}

} // namespace

int runRead(const CliOptions& options) {
    SteadyClock clock;
    CliMeter meter(clock, choosePort(options.port), "read");
    LineOutput out(STDOUT_FILENO);
    int result = kExitInterrupted;
    int printed = 0;
    const Clock::TimePoint started = clock.now();
    AnswerDeadline deadline(result);
    const auto end = [&](int code) {
        result = code;
        deadline.stop();
        QCoreApplication::exit();
    };
    meter.onReading = [&](double power, std::int64_t clockMs) {
        if (result != kExitInterrupted) {
            return;
        }
        const char* unit = unitSymbol(meter.meter().unit());
        if (printed == 0 && options.format == OutputFormat::Csv && !out.write(csvHeaderRow(unit))) {
            end(kExitDone);
            return;
        }
        const std::chrono::duration<double> elapsed = clock.now() - started;
        if (!out.write(readingLine(options.format, {QDateTime::fromMSecsSinceEpoch(clockMs),
                                                    elapsed.count(), power, unit}))) {
            // The reader has gone: nothing more to say to it.
            end(kExitDone);
            return;
        }
        deadline.start();
        if (++printed == options.count) {
            end(kExitDone);
        }
    };
    meter.afterTick = [&] {
        if (out.readerGone()) {
            end(kExitDone);
        }
    };
    runWithDeadline(meter, deadline);
    if (result == kExitNoAnswer) {
        sayNoAnswer(meter);
    }
    return result;
}

int runInfo(const CliOptions& options) {
    SteadyClock clock;
    CliMeter meter(clock, choosePort(options.port), "info");
    int result = kExitInterrupted;
    AnswerDeadline deadline(result);
    bool asked = false;
    // The parameters are read once the meter has answered, so that they are the meter's.
    meter.onReading = [&](double /*power*/, std::int64_t /*clockMs*/) {
        if (!asked) {
            asked = true;
            meter.meter().readParameters();
        }
    };
    meter.onParametersRead = [&](const MeterParameters& parameters) {
        std::printf("unit: %s\n", unitSymbol(meter.meter().unit()));
        std::printf("gain: %s (%s)\n", shortestNumber(parameters.gain).c_str(),
                    gainCommand(parameters.gain).value_or("?").c_str());
        std::printf("zero offset: %s (%s)\n", shortestNumber(parameters.zeroOffset).c_str(),
                    zeroOffsetDisplayCommand(parameters.zeroOffset).value_or("?").c_str());
        std::printf("offset: %s\n", shortestNumber(parameters.offset).c_str());
        std::fflush(stdout);
        result = kExitDone;
        deadline.stop();
        QCoreApplication::exit();
    };
    runWithDeadline(meter, deadline);
    if (result == kExitNoAnswer) {
        sayNoAnswer(meter);
    }
    return result;
}

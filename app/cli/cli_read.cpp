// SPDX-License-Identifier: MIT
// read: a number of readings of each meter as they arrive; info: the meter's unit and parameters.
#include "cli_bench.h"
#include "cli_bench_lines.h"
#include "cli_commands.h"
#include "cli_meter.h"
#include "csv_row.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

void sayNoAnswer(const CliMeter& meter) {
    meter.say("the meter on " + meter.portName() + " did not answer within " +
              std::to_string(kAnswerTimeMs / 1000) +
              " s; check that it is on and its cable plugged in.");
}

} // namespace

int runRead(const CliOptions& options) {
    SteadyClock clock;
    CliBench bench(clock, options, "read");
    LineOutput out(STDOUT_FILENO);
    BenchLines lines(out, options.format, false, bench.several(), bench.ratio());
    // Stands until end() sets another code, so it doubles as the sign that the run is still going.
    // If the event loop is left by another way, this is the code returned.
    int result = kExitInterrupted;
    const Clock::TimePoint started = clock.now();
    // Each meter's readings printed, and whether it gave up: the others go on without it.
    std::vector<int> printed(bench.size(), 0);
    std::vector<bool> silent(bench.size(), false);
    std::vector<std::unique_ptr<AnswerDeadline>> deadlines;
    // Stops every deadline before leaving the event loop, so that none reports a meter as silent
    // once the outcome is settled.
    const auto end = [&](int code) {
        result = code;
        for (const std::unique_ptr<AnswerDeadline>& deadline : deadlines) {
            deadline->stop();
        }
        QCoreApplication::exit();
    };
    // A meter is finished when it has printed its count or fallen silent. One silent meter makes
    // the exit code kExitNoAnswer even if the others printed all their readings.
    const auto endOnceAllAreDone = [&] {
        for (std::size_t index = 0; index < bench.size(); ++index) {
            if (printed[index] < options.count && !silent[index]) {
                return;
            }
        }
        end(std::find(silent.begin(), silent.end(), true) != silent.end() ? kExitNoAnswer
                                                                          : kExitDone);
    };
    for (std::size_t index = 0; index < bench.size(); ++index) {
        // index is captured by value because the loop variable is gone when the deadline fires.
        // The rest may be references, since the event loop runs inside this function.
        deadlines.push_back(std::make_unique<AnswerDeadline>([&, index] {
            silent[index] = true;
            endOnceAllAreDone();
        }));
        // The reader that has gone ends the reading quietly.
        bench.meter(index).afterTick = [&] {
            // Checked on ticks as well as on writes, because a meter that sends nothing causes no
            // write that could fail.
            if (out.readerGone()) {
                end(kExitDone);
            }
        };
    }
    bench.onReading = [&](std::size_t index, const TimedPower& reading) {
        // Readings can still arrive after the end was decided, or from a meter already finished
        // while others go on; they must not be printed. Testing for equality is enough, as the
        // number printed rises by one and stops at the count.
        if (result != kExitInterrupted || silent[index] || printed[index] == options.count) {
            return;
        }
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(reading.clockMs);
        const double elapsedSec = std::chrono::duration<double>(clock.now() - started).count();
        // The ratio line follows only the numerator's readings, so a denominator's reading adds no
        // ratio line of its own. A failed write ends the run with kExitDone, and that reading is
        // not counted.
        if (!lines.reading({moment, elapsedSec, reading.power, unitSymbol(reading.unit),
                            bench.meter(index).portName()}) ||
            (bench.isNumerator(index) && !lines.ratio(moment, elapsedSec, bench.ratioFraction()))) {
            end(kExitDone);
            return;
        }
        // Started anew at each reading, so the limit applies to the wait for the next one and not
        // to the whole run.
        deadlines[index]->start();
        if (++printed[index] == options.count) {
            // Without this, a finished meter would later be marked silent while slower ones are
            // still read, turning success into kExitNoAnswer.
            deadlines[index]->stop();
            endOnceAllAreDone();
        }
    };
    // The callbacks are all in place before the ports open, and the deadlines start only
    // afterwards, so time spent opening is not counted as silence.
    bench.open();
    for (const std::unique_ptr<AnswerDeadline>& deadline : deadlines) {
        deadline->start();
    }
    QCoreApplication::exec();
    bench.close();
    if (result == kExitNoAnswer) {
        for (std::size_t index = 0; index < bench.size(); ++index) {
            if (silent[index]) {
                sayNoAnswer(bench.meter(index));
            }
        }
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
        // Later readings arrive while the parameters are being fetched; the flag keeps them from
        // starting the request again.
        if (!asked) {
            asked = true;
            meter.meter().readParameters();
        }
    };
    meter.onParametersRead = [&](const MeterParameters& parameters) {
        std::printf("unit: %s\n", unitSymbol(meter.meter().unit()));
        // The brackets show the command that carries this value, or "?" when commandBytes() yields
        // none for it.
        std::printf("gain: %s (%s)\n", shortestNumber(parameters.gain).c_str(),
                    commandBytes(GainCommand{parameters.gain}).value_or("?").c_str());
        std::printf("zero offset: %s (%s)\n", shortestNumber(parameters.zeroOffset).c_str(),
                    commandBytes(ZeroOffsetCommand{parameters.zeroOffset}).value_or("?").c_str());
        std::printf("offset: %s\n", shortestNumber(parameters.offset).c_str());
        std::fflush(stdout);
        result = kExitDone;
        // Stopped before the loop is left, so that the deadline cannot replace kExitDone with
        // kExitNoAnswer.
        deadline.stop();
        QCoreApplication::exit();
    };
    runWithDeadline(meter, deadline);
    if (result == kExitNoAnswer) {
        sayNoAnswer(meter);
    }
    return result;
}

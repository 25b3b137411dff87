// SPDX-License-Identifier: MIT
// zero and gain: the window's Pzero and PCal through the session, the same commands on the wire
// and the same refusals.
#include "cli_commands.h"
#include "cli_meter.h"
#include "csv_row.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

// Runs a calibration once the meter has answered: `begin` starts it, the meter's reports end it.
// `sent` turns true once the calibration's command has gone out, and its handler ends the event
// loop then, so that nothing more goes to the meter. Returns the exit code.
int calibrate(CliMeter& meter, const bool& sent, const std::function<void()>& begin) {
    int result = kExitInterrupted;
    AnswerDeadline deadline(result);
    bool begun = false;
    meter.onReading = [&](double /*power*/) {
        if (!begun) {
            begun = true;
            begin();
            // The slower pace of a zero calibration still answers well within the time.
            deadline.start();
        }
    };
    meter.onFailure = [&](std::exception_ptr error) {
        std::fprintf(stderr, "laserpower: %s\n", errorText(error).c_str());
        result = kExitNotDone;
        QCoreApplication::exit();
    };
    // Refused at once, as the holder would refuse it once asked: waiting for a reading would let
    // the other program's procedure end first.
    meter.onOthersProcedure = [&](MeterProcedure procedure, const std::string& startedBy) {
        if (!begun) {
            begun = true; // nothing of this program's starts now
            const std::exception_ptr refusal =
                std::make_exception_ptr(meterBusyError(procedure, startedBy));
            // It may be heard while the meter is being joined, before the event loop runs.
            QTimer::singleShot(0, [&meter, refusal] { meter.onFailure(refusal); });
        }
    };
    runWithDeadline(meter, deadline);
    if (sent && result != kExitNotDone) {
        result = kExitDone;
    }
    if (result == kExitNoAnswer) {
        std::fprintf(stderr,
                     "laserpower: the meter on %s did not answer within %d s; nothing was "
                     "calibrated.\n",
                     meter.portName().c_str(), kAnswerTimeMs / 1000);
    }
    return result;
}

} // namespace

int runZero(const CliOptions& options) {
    SteadyClock clock;
    CliMeter meter(clock, choosePort(options.port), "zero");
    bool sent = false;
    meter.onZeroCalibrated = [&](const ZeroCalibrated& result) {
        std::printf("zero reading %s %s; sent %s\n", shortestNumber(result.reading).c_str(),
                    unitSymbol(meter.meter().unit()), result.command.c_str());
        std::fflush(stdout);
        sent = true;
        QCoreApplication::exit();
    };
    return calibrate(meter, sent, [&] { meter.meter().calibrateZero(); });
}

int runGain(const CliOptions& options) {
    SteadyClock clock;
    CliMeter meter(clock, choosePort(options.port), "gain");
    bool sent = false;
    meter.onGainCalibrated = [&](const GainCalibrated& result) {
        const char* unit = unitSymbol(meter.meter().unit());
        std::printf("reading %s %s, reference %s %s; gain %s, sent %s\n",
                    shortestNumber(result.reading).c_str(), unit,
                    shortestNumber(result.referencePower).c_str(), unit,
                    shortestNumber(result.calibration.gain).c_str(),
                    result.calibration.command.c_str());
        std::fflush(stdout);
        sent = true;
        QCoreApplication::exit();
    };
    return calibrate(meter, sent, [&] { meter.meter().calibrateGain(options.referencePower); });
}

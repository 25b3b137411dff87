// SPDX-License-Identifier: MIT
// zero and gain: the window's Pzero and PCal through the session, the same commands on the wire
// and the same refusals.
#include "calibration_commands.h"
#include "cli_commands.h"
#include "cli_meter.h"
#include "csv_row.h"

#include <QCoreApplication>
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
    CliMeter meter(clock, choosePort(options.port));
    bool sent = false;
    meter.onZeroReading = [&](double power) {
        const PowerUnit unit = meter.session().unit();
        // Throws the window's refusal, which reaches onFailure.
        const std::string command = zeroCalibrationCommandFor(power, unit);
        meter.session().sendCommand(command);
        std::printf("zero reading %s %s; sent %s\n", shortestNumber(power).c_str(),
                    unitSymbol(unit), command.c_str());
        std::fflush(stdout);
        sent = true;
        QCoreApplication::exit();
    };
    return calibrate(meter, sent, [&] { meter.session().startZeroCalibration(); });
}

int runGain(const CliOptions& options) {
    SteadyClock clock;
    CliMeter meter(clock, choosePort(options.port));
    bool sent = false;
    meter.onGainReading = [&](double power) {
        const PowerUnit unit = meter.session().unit();
        const GainCalibration calibration =
            gainCalibrationFor(meter.session(), options.referencePower, power);
        meter.session().sendCommand(calibration.command);
        std::printf("reading %s %s, reference %s %s; gain %s, sent %s\n",
                    shortestNumber(power).c_str(), unitSymbol(unit),
                    shortestNumber(options.referencePower).c_str(), unitSymbol(unit),
                    shortestNumber(calibration.gain).c_str(), calibration.command.c_str());
        std::fflush(stdout);
        sent = true;
        QCoreApplication::exit();
    };
    return calibrate(meter, sent, [&] { meter.session().startGainCalibration(); });
}

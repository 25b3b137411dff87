// SPDX-License-Identifier: MIT
// zero and gain: the window's Pzero and PCal through the session, the same commands on the wire
// and the same refusals; then the parameter read back, since the meter keeps its old value for
// one it does not take and says nothing.
#include "cli_commands.h"
#include "cli_meter.h"
#include "csv_row.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdint>
#include <cstdio>

namespace {

// The parameter a calibration sets, as the meter reports it and as the panel's field shows it.
struct CalibratedParameter {
    const char* name;
    double MeterParameters::*held;
    MeterCommand (*command)(double value);
};

constexpr CalibratedParameter kGain{"gain", &MeterParameters::gain,
                                    [](double gain) -> MeterCommand { return GainCommand{gain}; }};
constexpr CalibratedParameter kZeroOffset{
    "zero offset", &MeterParameters::zeroOffset,
    [](double zeroOffset) -> MeterCommand { return ZeroOffsetCommand{zeroOffset}; }};

// A calibration started once the meter has answered and done once the meter, asked afterwards,
// reports the parameter its command set.
class CalibrationRun {
public:
    CalibrationRun(CliMeter& meter, const CalibratedParameter& parameter)
        : m_meter(meter), m_parameter(parameter) {}

    // The calibration's command has gone out: the meter is asked what it holds now.
    void sent(const std::string& command) {
        m_sent = command;
        m_meter.meter().readParameters();
        m_deadline.start();
    }

    // `begin` starts the calibration at the meter's first reading. Returns the exit code.
    int run(const std::function<void()>& begin) {
        bool begun = false;
        m_meter.onReading = [&](double /*power*/, std::int64_t /*clockMs*/) {
            if (!begun) {
                begun = true;
                begin();
                // The slower pace of a zero calibration still answers well within the time.
                m_deadline.start();
            }
        };
        m_meter.onParametersRead = [this](const MeterParameters& parameters) {
            check(parameters.*m_parameter.held);
        };
        m_meter.onFailure = [this](const std::string& message) {
            m_meter.say(message);
            finish(kExitNotDone);
        };
        // Refused at once, as the holder would refuse it once asked: waiting for a reading would
        // let the other program's procedure end first.
        m_meter.onOthersProcedure = [&](MeterProcedure procedure, const std::string& startedBy) {
            if (!begun) {
                begun = true; // nothing of this program's starts now
                const std::string refusal = meterBusyError(procedure, startedBy).what();
                // It may be heard while the meter is being joined, before the event loop runs.
                QTimer::singleShot(0, [this, refusal] { m_meter.onFailure(refusal); });
            }
        };
        runWithDeadline(m_meter, m_deadline);
        if (m_result == kExitNoAnswer) {
            const std::string silent = "the meter on " + m_meter.portName() +
                                       " did not answer within " +
                                       std::to_string(kAnswerTimeMs / 1000) + " s";
            m_meter.say(m_sent.empty() ? silent + "; nothing was calibrated."
                                       : silent + " after " + m_sent +
                                             " was sent; whether it holds it is not known.");
        }
        return m_result;
    }

private:
    void check(double held) {
        if (parameterHolds(held, m_sent)) {
            finish(kExitDone);
            return;
        }
        m_meter.say("the meter on " + m_meter.portName() + " did not take " + m_sent + ": its " +
                    m_parameter.name + " reads back as " +
                    commandBytes(m_parameter.command(held)).value_or("?") + " (" +
                    shortestNumber(held) + ").");
        finish(kExitNotDone);
    }

    void finish(int code) {
        m_result = code;
        m_deadline.stop();
        QCoreApplication::exit();
    }

    CliMeter& m_meter;
    const CalibratedParameter& m_parameter;
    int m_result = kExitInterrupted;
    AnswerDeadline m_deadline{m_result};
    std::string m_sent;
};

} // namespace

int runZero(const CliOptions& options) {
    SteadyClock clock;
    CliMeter meter(clock, choosePort(options.port), "zero");
    CalibrationRun calibration(meter, kZeroOffset);
    meter.onZeroCalibrated = [&](const ZeroCalibratedEvent& result) {
        std::printf("zero reading %s %s; sent %s\n", shortestNumber(result.reading).c_str(),
                    unitSymbol(meter.meter().unit()), result.command.c_str());
        std::fflush(stdout);
        calibration.sent(result.command);
    };
    return calibration.run([&] { meter.meter().calibrateZero(); });
}

int runGain(const CliOptions& options) {
    SteadyClock clock;
    CliMeter meter(clock, choosePort(options.port), "gain");
    CalibrationRun calibration(meter, kGain);
    meter.onGainCalibrated = [&](const GainCalibratedEvent& result) {
        const char* unit = unitSymbol(meter.meter().unit());
        std::printf("reading %s %s, reference %s %s; gain %s, sent %s\n",
                    shortestNumber(result.reading).c_str(), unit,
                    shortestNumber(result.reference).c_str(), unit,
                    gainFigures(result.gain).value_or("?").c_str(), result.command.c_str());
        std::fflush(stdout);
        calibration.sent(result.command);
    };
    return calibration.run([&] { meter.meter().calibrateGain(options.referencePower); });
}

// SPDX-License-Identifier: MIT
// A subcommand's meter: the meter on its chosen port, ticked by a timer at its own pace under the
// core application's event loop, its reports handed to the subcommand.
#pragma once

#include "cli_commands.h"
#include "cli_port.h"
#include "meter_log.h"
#include "meter_on_port.h"

#include <QTimer>
#include <functional>
#include <string>

class CliMeter final : private Meter::Listener {
public:
    // `subcommand` names this program when the meter refuses another's procedure, and in the
    // lines on standard error about the programs that join the meter while this one holds it.
    CliMeter(Clock& clock, PortChoice choice, const std::string& subcommand);
    ~CliMeter() override;

    MeterOnPort& meter() { return *m_meter; }
    const std::string& portName() const { return m_portName; }

    // Joins the laserpower that serves the port, or opens it and serves it; then starts ticking.
    // Throws CliExit with kExitPortRefused, saying why and what
    // fixes it.
    void open();
    // Frees the port and its lock file.
    void close();
    // Tells the meter lost and found again, and a holder that ended, on standard error, a line
    // each with the time.
    void tellLinkChanges() { m_tellLinkChanges = true; }
    // A line on standard error as the meter's holder writes them, with the time and the port.
    void log(const std::string& line) const { m_log(line); }
    // A message on standard error under this program's name, as its usage errors are:
    // "laserpower read: MESSAGE".
    void say(const std::string& message) const;

    // What the subcommand does with the meter's reports; each may be left empty. Only the
    // procedures this program asked for reach it.
    // Each reading with the clock time its meter took it at, in milliseconds since the epoch.
    std::function<void(double power, std::int64_t clockMs)> onReading;
    std::function<void()> afterTick;
    std::function<void(const GainCalibratedEvent& result)> onGainCalibrated;
    std::function<void(const ZeroCalibratedEvent& result)> onZeroCalibrated;
    std::function<void(const MeterParameters& parameters)> onParametersRead;
    // A procedure this program asked for ended, after its result or refused.
    std::function<void(MeterProcedure procedure)> onProcedureEnded;
    std::function<void(MeterLinkState state)> onLinkState;
    std::function<void(const std::string& message)> onFailure;
    // Another program's procedure began, or was under way when this program joined.
    std::function<void(MeterProcedure procedure, const std::string& startedBy)> onOthersProcedure;

private:
    void tick();
    bool mine(const std::string& askedBy) const { return askedBy == m_meter->requesterName(); }
    void heard(const MeterReport& report) override;
    void linkStateChanged(MeterLinkState state);

    std::string m_portName;
    std::string m_program;
    MeterLog m_log;
    std::unique_ptr<MeterOnPort> m_meter;
    int m_portNumber;
    QTimer m_timer;
    bool m_tellLinkChanges = false;
    MeterLinkState m_linkState = MeterLinkState::Answering;
};

// What a subcommand's log says of its meter's link going from `before` to `now`: "meter
// unplugged", "port found again, waiting for the meter", ...
const char* linkChangeText(MeterLinkState before, MeterLinkState now);

// Gives up waiting for the meter: started and not stopped within kAnswerTimeMs, it sets the exit
// code to kExitNoAnswer and ends the event loop, or does what it is given instead.
class AnswerDeadline {
public:
    explicit AnswerDeadline(int& result);
    explicit AnswerDeadline(std::function<void()> expired);
    void start() { m_timer.start(kAnswerTimeMs); }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};

// Opens the meter, starts the deadline, runs the event loop until the subcommand or the deadline
// ends it, and frees the port.
void runWithDeadline(CliMeter& meter, AnswerDeadline& deadline);

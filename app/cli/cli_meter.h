// SPDX-License-Identifier: MIT
// A subcommand's meter: the session on its chosen port, ticked by a timer at its own pace under
// the core application's event loop, its reports handed to the subcommand.
#pragma once

#include "cli_commands.h"
#include "cli_port.h"
#include "meter_session.h"

#include <QTimer>
#include <functional>
#include <string>

class CliMeter final : private MeterSession::Listener {
public:
    CliMeter(Clock& clock, PortChoice choice);

    MeterSession& session() { return m_session; }
    const std::string& portName() const { return m_portName; }

    // Opens the port and starts ticking. Throws CliExit with kExitPortRefused, saying why and what
    // fixes it.
    void open();
    // Frees the port and its lock file.
    void close();
    // Tells the meter lost and found again on standard error, a line each with the time.
    void tellLinkChanges() { m_tellLinkChanges = true; }

    // What the subcommand does with the session's reports; each may be left empty.
    std::function<void(double power)> onReading;
    std::function<void()> afterTick;
    std::function<void(double cala)> onPanelGain;
    std::function<void(double calb)> onPanelZeroOffset;
    std::function<void(double power)> onGainReading;
    std::function<void(double power)> onZeroReading;
    std::function<void(MeterSession::LinkState state)> onLinkState;
    std::function<void(std::exception_ptr error)> onFailure;

private:
    void tick();
    void unitKnown(PowerUnit unit) override;
    void powerReplied(double power) override;
    void readingAccepted(double power) override;
    void panelGainRead(double cala) override;
    void panelZeroOffsetRead(double calb) override;
    void gainCalibrationReading(double power) override;
    void zeroCalibrationReading(double power) override;
    void linkStateChanged(MeterSession::LinkState state) override;
    void paceChanged(std::chrono::milliseconds tickInterval) override;
    void failed(std::exception_ptr error) override;

    Clock& m_clock;
    std::string m_portName;
    MeterSession m_session;
    int m_portNumber;
    QTimer m_timer;
    bool m_tellLinkChanges = false;
    MeterSession::LinkState m_linkState = MeterSession::LinkState::Answering;
};

// Gives up waiting for the meter: started and not stopped within kAnswerTimeMs, it sets the exit
// code to kExitNoAnswer and ends the event loop.
class AnswerDeadline {
public:
    explicit AnswerDeadline(int& result);
    void start() { m_timer.start(kAnswerTimeMs); }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};

// Opens the meter, starts the deadline, runs the event loop until the subcommand or the deadline
// ends it, and frees the port.
void runWithDeadline(CliMeter& meter, AnswerDeadline& deadline);

// The text of what went wrong, for standard error.
std::string errorText(std::exception_ptr error);

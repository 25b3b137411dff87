// SPDX-License-Identifier: MIT
// The meter on a serial port this program holds: the session's dialogue, with the calibration
// rules that finish its procedures, and one procedure at a time for whoever asks, this program or
// one it serves.
#pragma once

#include "exceptions.h"
#include "meter.h"

#include <array>
#include <optional>
#include <string>

// A procedure refused because another program's is under way.
class MeterBusyError : public Exception {
public:
    using Exception::Exception;
};

class SerialMeter final : public Meter, private MeterSession::Listener {
public:
    // `requesterName` is how this program is named when its procedure refuses another's.
    SerialMeter(Clock& clock, PortMap ports, std::string requesterName);

    // Opens port `portNumber` for this program alone; see MeterSession::open.
    MeterSession::Opening open(int portNumber);

    bool tick() override;
    std::chrono::milliseconds tickInterval() const override;
    void refreshPanel() override { refreshPanelFor(m_requesterName); }
    void calibrateGain(double referencePower) override {
        calibrateGainFor(referencePower, m_requesterName);
    }
    void calibrateZero() override { calibrateZeroFor(m_requesterName); }
    void readParameters() override { readParametersFor(m_requesterName); }
    void sendCommand(std::string_view command) override;
    void storeParameters() override;

    // The same procedures asked for by the program `requester`: refused through failed() and
    // procedureEnded() while a procedure another program started is under way. One the same
    // program asks for again starts over.
    void refreshPanelFor(const std::string& requester);
    void calibrateGainFor(double referencePower, const std::string& requester);
    void calibrateZeroFor(const std::string& requester);
    void readParametersFor(const std::string& requester);
    // The store's answer, or nothing when the meter gave none; also told to every listener.
    std::optional<std::string> storeParametersNow();

    MeterLinkState linkState() const override { return m_session.linkState(); }
    PowerUnit unit() const override { return m_session.unit(); }
    std::optional<double> gainAsRead() const override { return m_session.gainAsRead(); }
    std::optional<double> zeroOffsetAsRead() const override { return m_session.zeroOffsetAsRead(); }
    std::string portName() const override;
    std::string portDescription() const override;
    const std::string& requesterName() const override { return m_requesterName; }
    void close() override;

    PortMap& ports() { return m_session.ports(); }
    bool isOpen() const { return m_session.port().isOpen(); }
    int portNumber() const { return m_session.portNumber(); }
    const MappedPort& device() const { return m_session.device(); }
    // The procedure under way and the program that asked for it.
    std::optional<MeterProcedure> procedureUnderWay() const;
    const std::string& startedBy(MeterProcedure procedure) const;

    // The dialogue itself, for tests that complete its reads and look at its stages.
    MeterSession& session() { return m_session; }
    const MeterSession& session() const { return m_session; }

private:
    // Whether `requester` may start `procedure` now; a refusal is reported.
    bool admit(MeterProcedure procedure, const std::string& requester);
    void end(MeterProcedure procedure);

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
    MeterSession m_session;
    std::string m_requesterName;
    double m_referencePower = 0.0;
    // Who asked for each procedure under way; empty for one that is not.
    std::array<std::string, kMeterProcedureCount> m_startedBy;
    // Whom a failure inside the tick concerns: the program whose procedure was being finished,
    // else this one.
    std::string m_failureConcerns;
};

// "a zero calibration", as a refusal names the procedure under way.
std::string procedureText(MeterProcedure procedure);

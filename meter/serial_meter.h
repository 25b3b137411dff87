// SPDX-License-Identifier: MIT
// The meter on a serial port this program holds: the session's dialogue, with the calibration
// rules that finish its procedures, and one procedure at a time for whoever asks, this program or
// one it serves.
#pragma once

#include "meter.h"
#include "meter_session.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SerialMeter final : public Meter, private MeterSession::Listener {
public:
    // `requester` is how this program is named when its procedure refuses another's.
    SerialMeter(Clock& clock, PortMap ports, Requester requester);

    // Opens port `portNumber` for this program alone; see MeterSession::open.
    PortOpening open(int portNumber);
    // The same without waiting; see MeterSession::openInBackground.
    void openInBackground(int portNumber, std::function<void(const PortOpening&)> opened);

    bool tick() override;
    std::chrono::milliseconds tickInterval() const override;
    void refreshPanel() override { refreshPanelFor(m_requester.name); }
    void calibrateGain(double referencePower) override {
        calibrateGainFor(referencePower, m_requester.name);
    }
    void calibrateZero() override { calibrateZeroFor(m_requester.name); }
    void readParameters() override { readParametersFor(m_requester.name); }
    void storeParameters() override { storeParametersFor(m_requester.name); }

    // The same procedures asked for by the program `requester`: refused with a FailedEvent and a
    // ProcedureEndedEvent while a procedure another program started is under way. One the same
    // program asks for again starts over, except a store, which is refused while one is under way.
    void refreshPanelFor(const std::string& requester);
    void calibrateGainFor(double referencePower, const std::string& requester);
    void calibrateZeroFor(const std::string& requester);
    void readParametersFor(const std::string& requester);
    void storeParametersFor(const std::string& requester);
    // Refused with a FailedEvent alone while another program's procedure is under way, so that no
    // command of another program's reaches the meter in the middle of it.
    void sendCommandFor(std::string_view command, const std::string& requester);

    MeterLinkState linkState() const override;
    PowerUnit unit() const override { return m_session.unit(); }
    std::optional<double> gainAsRead() const override { return m_session.gainAsRead(); }
    std::optional<double> zeroOffsetAsRead() const override { return m_session.zeroOffsetAsRead(); }
    std::string portName() const override;
    std::string portDescription() const override;
    const std::string& requesterName() const override { return m_requester.name; }
    void close() override;

    PortMap& ports() { return m_session.ports(); }
    bool isOpen() const { return m_session.port().isOpen(); }
    int portNumber() const { return m_session.portNumber(); }
    const MappedPort& device() const { return m_session.device(); }
    // The procedure under way and the program that asked for it.
    std::optional<MeterProcedure> procedureUnderWay() const;
    const std::string& startedBy(MeterProcedure procedure) const;
    // The meter's state as it is now, as a program that joins is told it first, and as the web
    // page shows the meter held here.
    HelloEvent hello() const;

    // The dialogue itself, for tests that complete its reads and look at its stages.
    MeterSession& session() { return m_session; }
    const MeterSession& session() const { return m_session; }

private:
    void sendBytes(std::string_view bytes) override { sendCommandFor(bytes, m_requester.name); }
    // The procedure under way that keeps `requester` waiting: another program's.
    std::optional<MeterProcedure> busyFor(const std::string& requester) const;
    // Whether `requester` may start `procedure` now; a refusal is reported.
    bool admit(MeterProcedure procedure, const std::string& requester);
    void refuse(MeterProcedure procedure, const std::string& requester);
    // The refusal `requester` is told while `busyWith`, another program's, is under way.
    FailedEvent busyRefusal(MeterProcedure busyWith, const std::string& requester) const;
    // Ends the procedure: `tellResult(requester)` reports its result, then its end is reported.
    template <class TellResult> void finish(MeterProcedure procedure, TellResult&& tellResult);
    // `compute()`'s result; when it throws, the procedure ends once its failure is told.
    template <class Compute> auto failingWith(MeterProcedure procedure, Compute&& compute);

    void unitKnown(PowerUnit unit) override;
    void powerReplied(double power) override;
    void readingAccepted(double power) override;
    void panelGainRead(double cala) override;
    void panelZeroOffsetRead(double calb) override;
    void gainCalibrationReading(double power) override;
    void zeroCalibrationReading(double power) override;
    void parametersStored(const std::optional<std::string>& answer) override;
    void linkStateChanged(MeterSession::LinkState state) override;
    void paceChanged(std::chrono::milliseconds tickInterval) override;
    void failed(std::exception_ptr error) override;

    Clock& m_clock;
    MeterSession m_session;
    Requester m_requester;
    double m_referencePower = 0.0;
    // Who asked for each procedure under way; empty for one that is not.
    std::array<std::string, kMeterProcedureCount> m_startedBy;
    // The procedures whose finishing failed inside the tick: each requester hears of the
    // failure, and then the procedure ends.
    std::vector<MeterProcedure> m_failing;
};

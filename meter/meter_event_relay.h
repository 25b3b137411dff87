// SPDX-License-Identifier: MIT
// A meter's reports as the events its socket and its web feed send: each report becomes one event,
// written here once, and whoever passes them on handles the one event type.
#pragma once

#include "meter_protocol.h"

#include <exception>
#include <string>

class MeterEventRelay : public Meter::Listener {
public:
    void unitKnown(PowerUnit unit) final;
    void powerReplied(double power) final;
    void readingAccepted(double power, std::int64_t clockMs) final;
    void panelGainRead(double cala) final;
    void panelZeroOffsetRead(double calb) final;
    void gainCalibrated(const GainCalibrated& result) final;
    void zeroCalibrated(const ZeroCalibrated& result) final;
    void parametersRead(const MeterParameters& parameters, const std::string& askedBy) final;
    void procedureStarted(MeterProcedure procedure, const std::string& startedBy) final;
    void procedureEnded(MeterProcedure procedure, const std::string& askedBy) final;
    void parametersStored(const std::optional<std::string>& answer) final;
    void linkStateChanged(MeterLinkState state) final;
    void paceChanged(std::chrono::milliseconds tickInterval) final;
    void failed(std::exception_ptr error, const std::string& askedBy) final;

protected:
    // Every report but a failure.
    virtual void relay(const MeterEvent& event) = 0;
    // A failure concerns only the program that asked, named by `askedBy`.
    virtual void relayFailure(const FailedEvent& failure, const std::string& askedBy) = 0;
};

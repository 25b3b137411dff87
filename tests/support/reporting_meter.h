// SPDX-License-Identifier: MIT
// A meter whose reports the caller makes, for what relays them (the web server) to be driven as
// fast or as slowly as a test or a benchmark needs, with no serial line behind it.
#pragma once

#include "meter.h"

#include <chrono>
#include <string>
#include <utility>

class ReportingMeter final : public Meter {
public:
    explicit ReportingMeter(std::string port = "COM3") : m_port(std::move(port)) {}
    void read(double power, std::int64_t clockMs) { report(ReadingEvent{power, clockMs}); }
    // Any other report, as the meter would make it.
    void tell(MeterEvent event) { report(std::move(event)); }
    void lose() {
        m_link = MeterLinkState::Lost;
        report(LinkEvent{MeterLinkState::Lost});
    }
    bool tick() override { return false; }
    std::chrono::milliseconds tickInterval() const override {
        return std::chrono::milliseconds(100);
    }
    void refreshPanel() override {}
    void calibrateGain(double /*referencePower*/) override {}
    void calibrateZero() override {}
    void readParameters() override {}
    void sendBytes(std::string_view /*bytes*/) override {}
    void storeParameters() override {}
    MeterLinkState linkState() const override { return m_link; }
    PowerUnit unit() const override { return PowerUnit::Milliwatt; }
    std::optional<double> gainAsRead() const override { return std::nullopt; }
    std::optional<double> zeroOffsetAsRead() const override { return std::nullopt; }
    std::string portName() const override { return m_port; }
    std::string portDescription() const override { return m_port + " /dev/ttyUSB0"; }
    const std::string& requesterName() const override { return m_name; }
    void close() override {}

private:
    std::string m_port;
    MeterLinkState m_link = MeterLinkState::Answering;
    std::string m_name = "laserpower serve (process 7)";
};

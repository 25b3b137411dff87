// SPDX-License-Identifier: MIT
// A meter session on COM1 of its own folder, against a simulated meter on a real pseudo-terminal,
// driven tick by tick with a fake clock; it writes down what the session reports, one line an
// event, and lets a test answer the calibrations' readings as a listener would.
#pragma once

#include "c_format.h"
#include "fake_clock.h"
#include "meter_session.h"
#include "meter_simulator.h"
#include "prompt_meter.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class SessionReports : public testing::Test, protected MeterSession::Listener {
protected:
    using Strings = std::vector<std::string>;

    explicit SessionReports(SimOptions options = SimOptions::deterministic())
        : meter(std::move(options)) {
        meter.linkAs(portsDir.path().toStdString(), 1);
    }

    void open() { EXPECT_EQ(session.open(1).access.result, PortAccess::Result::Free); }

    // One tick as the running timer gives it, the clock moved on by the tick's period first, with
    // the reply it reads taken in.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(session.tickInterval());
            session.tick();
            completeReadOf(session.port(), meter);
            afterTick();
        }
    }

    // Ticks for the given time of the injected clock.
    void runFor(std::chrono::milliseconds duration) {
        const auto end = clock.now() + duration;
        while (clock.now() < end) {
            tick();
        }
    }

    // Ticks until a reading is accepted, at most for `limit`; how long it took.
    std::chrono::milliseconds untilAReading(std::chrono::milliseconds limit) {
        const auto start = clock.now();
        const std::size_t before = accepted.size();
        while (accepted.size() == before && clock.now() - start < limit) {
            tick();
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start);
    }

    // The commands the meter received since the last call, once at least `expected` are in.
    Strings takeCommands(std::size_t expected) {
        meter.waitForCommands(expected, std::chrono::seconds(2));
        Strings commands = meter.commands();
        meter.clearReceived();
        return commands;
    }

    bool lost() const { return session.linkState() != MeterSession::LinkState::Answering; }

    // What a test's listener does beyond writing the event down.
    virtual void afterTick() {}
    std::function<void(double)> onGainReading = [](double) {};
    std::function<void(double)> onZeroReading = [](double) {};

    void unitKnown(PowerUnit unit) override { reports.push_back("unit " + unitSymbol(unit)); }
    void powerReplied(double power) override { reports.push_back("replied " + number(power)); }
    void readingAccepted(double power) override {
        reports.push_back("accepted " + number(power));
        accepted.push_back(power);
    }
    void panelGainRead(double cala) override { reports.push_back("panel gain " + number(cala)); }
    void panelZeroOffsetRead(double calb) override {
        reports.push_back("panel zero offset " + number(calb));
    }
    void gainCalibrationReading(double power) override {
        reports.push_back("gain reading " + number(power));
        onGainReading(power);
    }
    void zeroCalibrationReading(double power) override {
        reports.push_back("zero reading " + number(power));
        onZeroReading(power);
    }
    void parametersStored(const std::optional<std::string>& answer) override {
        reports.push_back("stored " + answer.value_or("nothing"));
    }
    void linkStateChanged(MeterSession::LinkState state) override {
        reports.push_back(state == MeterSession::LinkState::Answering ? "answering"
                          : state == MeterSession::LinkState::Lost    ? "lost"
                                                                      : "unplugged");
    }
    void paceChanged(std::chrono::milliseconds tickInterval) override {
        reports.push_back("pace " + std::to_string(tickInterval.count()));
    }
    void failed(std::exception_ptr error) override {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reports.push_back(std::string("failed ") + e.what());
        }
    }

    static std::string number(double value) { return cFormat("%g", value); }
    static std::string unitSymbol(PowerUnit unit) { return unit == PowerUnit::Watt ? "W" : "mW"; }

    QTemporaryDir portsDir;
    MeterSimulator meter;
    FakeClock clock;
    MeterSession session{clock, PortMap::fromDirectory(portsDir.path()), *this};
    Strings reports;
    std::vector<double> accepted;
};

// SPDX-License-Identifier: MIT
// The meter's dialogue without a window: what the session reports, tick by tick, against the
// simulated meter on a pseudo-terminal, and a calibration the listener refuses.
#include "meter_session.h"

#include "c_format.h"
#include "fake_clock.h"
#include "meter_simulator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Strings = std::vector<std::string>;

// Writes down what the session reports, one line an event.
class SessionReports : public testing::Test, protected MeterSession::Listener {
protected:
    SessionReports() {
        meter.linkAs(portsDir.path().toStdString(), 1);
        EXPECT_EQ(session.open(1).access.result, PortAccess::Result::Free);
    }

    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(session.tickInterval());
            session.tick();
            session.port().completePendingRead();
        }
    }

    std::vector<std::string> takeCommands(std::size_t expected) {
        meter.waitForCommands(expected, 2s);
        std::vector<std::string> commands = meter.commands();
        meter.clearReceived();
        return commands;
    }

    void unitKnown(PowerUnit unit) override { reports.push_back("unit " + unitSymbol(unit)); }
    void powerReplied(double power) override { reports.push_back("replied " + number(power)); }
    void readingAccepted(double power) override { reports.push_back("accepted " + number(power)); }
    void panelGainRead(double cala) override { reports.push_back("panel gain " + number(cala)); }
    void panelZeroOffsetRead(double calb) override {
        reports.push_back("panel zero offset " + number(calb));
    }
    void gainCalibrationReading(double power) override {
        reports.push_back("gain reading " + number(power));
    }
    void zeroCalibrationReading(double power) override {
        reports.push_back("zero reading " + number(power));
        if (refuseZero) {
            throw std::runtime_error("refused");
        }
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
    MeterSimulator meter{SimOptions::deterministic()};
    FakeClock clock;
    MeterSession session{clock, PortMap::fromDirectory(portsDir.path()), *this};
    Strings reports;
    bool refuseZero = false;
};

} // namespace

TEST_F(SessionReports, TheUnitFirstThenEachReading) {
    tick(4);
    EXPECT_EQ(takeCommands(2), Strings({"?ST%", "?pw%"}));
    EXPECT_EQ(reports, Strings({"unit mW", "replied 200.8", "accepted 200.8"}));
}

TEST_F(SessionReports, ThePanelRefreshReportsTheGainAndTheZeroOffset) {
    tick(2);
    session.refreshPanel();
    tick(4);
    EXPECT_EQ(takeCommands(3), Strings({"?ST%", "?cala%", "?calb%"}));
    EXPECT_EQ(reports, Strings({"unit mW", "panel gain 1", "panel zero offset 0"}));
    EXPECT_EQ(session.panelState(), PanelRefreshStage::Idle);
}

TEST_F(SessionReports, ARefusedZeroCalibrationEndsAllTheSameAndTheReadingCounts) {
    tick(2);
    refuseZero = true;
    session.startZeroCalibration();
    EXPECT_EQ(session.tickInterval(), 1000ms);
    tick(2);
    EXPECT_EQ(takeCommands(4), Strings({"?ST%", "deloft%", "calb=+0000%", "?pw%"}));
    EXPECT_EQ(reports, Strings({"unit mW", "pace 1000", "replied 200.8", "pace 200",
                                "zero reading 200.8", "accepted 200.8", "failed refused"}));
    EXPECT_EQ(session.zeroState(), ZeroCalibrationStage::Idle);
    EXPECT_EQ(session.tickInterval(), 200ms);
}

TEST_F(SessionReports, ASilentMeterIsLostAndFoundAgainWithItsUnitReadAfresh) {
    tick(2);
    meter.setFault(SimFault::Silent);
    tick(6);
    meter.setFault(SimFault::None);
    tick(4);
    EXPECT_EQ(reports, Strings({"unit mW", "lost", "unit mW", "answering", "replied 200.8",
                                "accepted 200.8"}));
}

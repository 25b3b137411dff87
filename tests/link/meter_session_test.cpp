// SPDX-License-Identifier: MIT
// The meter's dialogue without a window: what the session reports, tick by tick, against the
// simulated meter on a pseudo-terminal, and a calibration the listener refuses.
#include "session_reports.h"

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

class Session : public SessionReports {
protected:
    void SetUp() override { open(); }
};

} // namespace

TEST_F(Session, TheUnitFirstThenEachReading) {
    tick(4);
    EXPECT_EQ(takeCommands(2), Strings({"?ST%", "?pw%"}));
    EXPECT_EQ(reports, Strings({"unit mW", "replied 200.8", "accepted 200.8"}));
}

TEST_F(Session, ThePanelRefreshReportsTheGainAndTheZeroOffset) {
    tick(2);
    session.refreshPanel();
    tick(4);
    EXPECT_EQ(takeCommands(3), Strings({"?ST%", "?cala%", "?calb%"}));
    EXPECT_EQ(reports, Strings({"unit mW", "panel gain 1", "panel zero offset 0"}));
    EXPECT_EQ(session.panelState(), PanelRefreshStage::Idle);
}

TEST_F(Session, ARefusedZeroCalibrationEndsAllTheSameAndTheReadingCounts) {
    tick(2);
    onZeroReading = [](double) { throw std::runtime_error("refused"); };
    session.startZeroCalibration();
    EXPECT_EQ(session.tickInterval(), 1000ms);
    tick(2);
    EXPECT_EQ(takeCommands(4), Strings({"?ST%", "deloft%", "calb=+0000%", "?pw%"}));
    EXPECT_EQ(reports, Strings({"unit mW", "pace 1000", "replied 200.8", "pace 200",
                                "zero reading 200.8", "accepted 200.8", "failed refused"}));
    EXPECT_EQ(session.zeroState(), ZeroCalibrationStage::Idle);
    EXPECT_EQ(session.tickInterval(), 200ms);
}

TEST_F(Session, ASilentMeterIsLostAndFoundAgainWithItsUnitReadAfresh) {
    tick(2);
    meter.setFault(SimFault::Silent);
    tick(6);
    meter.setFault(SimFault::None);
    tick(4);
    EXPECT_EQ(reports, Strings({"unit mW", "lost", "unit mW", "answering", "replied 200.8",
                                "accepted 200.8"}));
}

TEST_F(Session, AProcedureRestartedWhileItsReplyIsAwaitedDropsThatReplyAndMakesUpNoReading) {
    const struct {
        const char* what;
        void (MeterSession::*ask)();
        Strings commands;
        Strings reports;
    } cases[] = {
        {"the panel refresh",
         &MeterSession::refreshPanel,
         {"?cala%", "?cala%", "?calb%", "?pw%"},
         {"panel gain 1", "panel zero offset 0", "replied 200.8", "accepted 200.8"}},
        {"the gain calibration",
         &MeterSession::startGainCalibration,
         {"?cala%", "?cala%", "?calb%", "?offset%", "?pw%"},
         {"replied 200.8", "gain reading 200.8", "accepted 200.8"}},
    };
    tick(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        takeCommands(0);
        reports.clear();
        (session.*c.ask)();
        tick(); // its first query goes out
        (session.*c.ask)();
        tick(2 * c.commands.size() - 1);
        EXPECT_EQ(takeCommands(c.commands.size()), c.commands);
        EXPECT_EQ(reports, c.reports);
    }
}

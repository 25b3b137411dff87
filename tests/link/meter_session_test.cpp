// SPDX-License-Identifier: MIT
// The meter's dialogue without a window: what the session reports, tick by tick, against the
// simulated meter on a pseudo-terminal, and a calibration the listener refuses.
#include "session_reports.h"

#include <stdexcept>

namespace meter_session_test {
namespace {

using namespace std::chrono_literals;

class Session : public SessionReports {
protected:
    void SetUp() override { open(); }
};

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

TEST_F(Session, AStoreTakesASendingTickAndItsAnswerIsReadOnceTheMeterHasHadItsTime) {
    tick(2);
    session.storeParameters();
    tick(); // the store goes out in place of a query
    EXPECT_EQ(session.storeState(), ParameterStoreStage::AwaitAnswer);
    tick(2); // 400 ms: the meter is still answering, and hears nothing else
    EXPECT_EQ(session.storeState(), ParameterStoreStage::AwaitAnswer);
    EXPECT_EQ(takeCommands(2), Strings({"?ST%", "saveall%"}));
    EXPECT_EQ(reports, Strings({"unit mW"}));
    tick(); // 600 ms
    EXPECT_EQ(session.storeState(), ParameterStoreStage::Idle);
    EXPECT_EQ(reports, Strings({"unit mW", "stored SAVED"}));
    tick(2);
    EXPECT_EQ(takeCommands(1), Strings({"?pw%"})) << "the readings go on";
    EXPECT_EQ(reports.back(), "accepted 200.8");
}

TEST_F(Session, AStoreWaitsForTheReplyOutAndEndsWithoutAnswerWhenTheMeterIsSilentOrGone) {
    tick(3); // the status read, a power query out
    takeCommands(2);
    reports.clear();
    session.storeParameters();
    tick();
    EXPECT_EQ(reports, Strings({"replied 200.8", "accepted 200.8"})) << "the reply out comes first";

    meter.setFault(SimFault::Silent);
    tick(4);
    EXPECT_EQ(takeCommands(1), Strings({"saveall%"}));
    EXPECT_EQ(reports.back(), "stored nothing");

    meter.setFault(SimFault::None);
    reports.clear();
    session.storeParameters();
    tick();
    EXPECT_EQ(takeCommands(1), Strings({"saveall%"}));
    // The device gone while the answer is awaited, as the event loop finds a hung-up line.
    session.port().close();
    tick();
    // ...and the device, still there, opened again.
    EXPECT_EQ(reports, Strings({"stored nothing", "lost", "unplugged", "lost"}));
    EXPECT_EQ(session.storeState(), ParameterStoreStage::Idle);
}

} // namespace
} // namespace meter_session_test

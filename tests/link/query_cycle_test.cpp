// SPDX-License-Identifier: MIT
// The polling cycle's rules, tick by tick: the status first, which readings count, when silence
// loses the meter, and how the calibrations' queries share the line with the power query.
#include "session_reports.h"

namespace query_cycle_test {
namespace {

using namespace std::chrono_literals;

// A query takes two ticks, one to send it and one to read its reply. Tests therefore start with
// tick(2) for the status, and an odd count leaves a query unanswered.
class QueryCycle : public SessionReports {
protected:
    void SetUp() override { open(); }

    // One query and its reply with the meter answering `reply` to the power query.
    void readPower(const std::string& reply) {
        // Must be called when the next tick is a sending one; otherwise the two ticks would
        // straddle two queries.
        meter.scriptReply("?pw%", reply);
        tick(2);
    }
};

TEST_F(QueryCycle, AsksForTheStatusFirstEvenWhenTheMeterSaysNothing) {
    meter.setFault(SimFault::Silent);
    session.startGainCalibration(); // requested before the status is known, it waits
    tick();
    EXPECT_EQ(takeCommands(1), Strings({"?ST%"}));
    // The reply's tick passes with nothing read, which settles the unit as mW and lets the waiting
    // calibration send its first query on the third tick.
    tick();
    EXPECT_TRUE(session.statusKnown());
    EXPECT_EQ(session.unit(), PowerUnit::Milliwatt) << "no status reply means mW";
    EXPECT_EQ(reports, Strings({"unit mW"}));
    meter.setFault(SimFault::None);
    tick();
    EXPECT_EQ(takeCommands(1), Strings({"?cala%"}));
}

// A number outside the window, or nan, loses the meter at the first reply, without the three tries
// that silence is given.
TEST_F(QueryCycle, BothBoundsOfTheValidityWindowAreValidReadings) {
    tick(2);
    const struct {
        const char* reply;
        bool valid;
    } cases[] = {
        {"-100.0", true}, {"9999.0", true}, {"-100.01", false}, {"9999.01", false}, {"nan", false},
    };
    for (const auto& c : cases) {
        reports.clear();
        readPower(c.reply);
        EXPECT_EQ(lost(), !c.valid) << c.reply;
        EXPECT_FALSE(session.awaitingReply()) << c.reply;
        if (c.valid) {
            EXPECT_EQ(reports.back(), "accepted " + number(std::stod(c.reply))) << c.reply;
        } else {
            EXPECT_EQ(reports.back(), "lost") << c.reply;
            // The meter answers the next probe, which brings the readings back.
            const auto lostAt = clock.now();
            // The limit runs on the test's clock and keeps the loop from going on for ever if the
            // readings do not return.
            while (lost() && clock.now() - lostAt < 2s) {
                tick();
            }
            EXPECT_FALSE(lost()) << c.reply;
            EXPECT_LE(clock.now() - lostAt, 1200ms) << c.reply;
        }
    }
}

// Text that is no number is still an answer: the old 42.5 is reported again and the meter is not
// lost, unlike with nan, which is read as a number and fails the window.
TEST_F(QueryCycle, AReplyWithoutANumberKeepsThePreviousReading) {
    tick(2);
    readPower("42.5");
    reports.clear();
    readPower("ERR");
    EXPECT_EQ(session.power(), 42.5);
    EXPECT_EQ(reports.front(), "replied 42.5");
    EXPECT_FALSE(lost());
}

TEST_F(QueryCycle, SilenceIsNotAReadingAndThreeSilentPowerQueriesLoseTheMeter) {
    tick(2);
    readPower("55.5");
    meter.setFault(SimFault::Silent);
    reports.clear();
    // Four ticks are two silent queries, one short of the limit; the next two ticks complete the
    // third.
    tick(4);
    EXPECT_EQ(reports, Strings{}) << "the last reading is not given again as live";
    tick(2);
    EXPECT_EQ(reports, Strings({"lost"}));
    EXPECT_EQ(session.power(), 55.5);
    EXPECT_EQ(session.linkState(), MeterSession::LinkState::Lost) << "the port stays open";
}

// Four queries go unanswered in all, but never more than two in a row.
TEST_F(QueryCycle, AnAnswerInBetweenResetsTheCountOfSilentQueries) {
    tick(2);
    meter.setFault(SimFault::Silent);
    tick(4);
    meter.setFault(SimFault::None);
    readPower("7.5");
    meter.setFault(SimFault::Silent);
    tick(4);
    EXPECT_FALSE(lost());
    EXPECT_EQ(accepted, std::vector<double>({7.5}));
}

TEST_F(QueryCycle, AMeterThatNeverAnsweredIsLostInsteadOfReadingZero) {
    meter.setFault(SimFault::Silent);
    // Two ticks for the unanswered status query, then six for three power queries.
    tick(2 + 6);
    EXPECT_EQ(reports, Strings({"unit mW", "lost"}));
    EXPECT_TRUE(accepted.empty()) << "no reading was ever given";
}

TEST_F(QueryCycle, GainCalibrationAndPanelRefreshShareTheQueriesStageByStage) {
    tick(2);
    takeCommands(1);
    // The listener answers the reading with the command the gain rules would give.
    onGainReading = [&](double) { session.sendCommand("cala=0996%"); };
    session.startGainCalibration();
    session.refreshPanel();
    // Six queries with their replies. Each procedure asks for ?cala% and ?calb% itself, so these
    // go out twice, while ?offset% belongs to the gain calibration alone. The listener sends its
    // command while the last reply is handled, so it needs no further tick.
    tick(12);
    EXPECT_EQ(takeCommands(7),
              Strings({"?cala%", "?cala%", "?calb%", "?calb%", "?offset%", "?pw%", "cala=0996%"}));
    EXPECT_EQ(session.panelState(), PanelRefreshStage::Idle);
    EXPECT_EQ(session.calState(), GainCalibrationStage::Idle);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "gain reading 200.8"), 1);
}

// The second request starts the refresh over, so the reply on its way belongs to no stage. It uses
// up its tick in silence, and the same query goes out again on the next.
TEST_F(QueryCycle, AskingForTheRefreshAgainWhileItsQueryIsOutDropsThatReply) {
    tick(2);
    readPower("10.5");
    takeCommands(2);
    meter.clearScriptedReplies();
    session.refreshPanel();
    tick(); // "?cala%" goes out
    session.refreshPanel();
    reports.clear();
    tick(); // its reply answers nothing awaited now
    EXPECT_EQ(session.cala(), 1.0);
    EXPECT_EQ(reports, Strings()) << "no reading is made up from the last power";
    tick();
    EXPECT_EQ(takeCommands(2), Strings({"?cala%", "?cala%"}));
}

// The two setting commands go out ahead of the gain queries, although the gain calibration was
// asked for first. The zero calibration then stays put for six ticks, while ?cala%, ?calb% and
// ?offset% are answered, and moves on when the seventh sends ?pw%.
TEST_F(QueryCycle, AZeroCalibrationWaitsForTheGainCalibrationsQueries) {
    tick(2);
    takeCommands(1);
    session.startGainCalibration();
    session.startZeroCalibration();
    tick(6);
    EXPECT_EQ(session.zeroState(), ZeroCalibrationStage::AwaitPowerQuery)
        << "only the ordinary power query moves it on";
    tick();
    EXPECT_EQ(session.zeroState(), ZeroCalibrationStage::AwaitReading);
    EXPECT_EQ(takeCommands(6),
              Strings({"deloft%", "calb=+0000%", "?cala%", "?calb%", "?offset%", "?pw%"}));
}

} // namespace
} // namespace query_cycle_test

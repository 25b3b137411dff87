// SPDX-License-Identifier: MIT
#include "calibration_form.h"

namespace calibration_panel_test {
namespace {

using namespace std::chrono_literals;

using CalibrationPanel = CalibrationForm;

using SaveAllPara = CalibrationForm;

// Checks the calibration panel and the storing of parameters against the simulated meter: a click
// asks for something, ticks send the commands and take the replies, and the test compares the
// edits with what the meter received. Taking the received commands also clears them, so a test
// does so before the step it wants to see alone. Both suites share one fixture, which starts
// connected with its status query answered. Buttons that write directly need no tick, while
// queries and the store wait for their turn on the wire.
const QString kNoAnswer =
    QStringLiteral("No answer from the meter: the calibration data may not have been saved.");

TEST_F(CalibrationPanel, OpensAndShowsTheMetersParametersAsTheirCommands) {
    // 1.001 × 1000 comes out just below 1001 in binary, so only rounding gives 1001.
    meter.scriptReply("?cala%", "cala=1.0010");
    meter.scriptReply("?calb%", "calb=-0.0120");
    ASSERT_TRUE(form->Panel5->isHidden());
    form->Calibration1->Click();
    EXPECT_FALSE(form->Panel5->isHidden());

    // The first two ticks send the gain query and take its reply, the next two do the same for the
    // zero offset. Between them the second edit still shows its starting text.
    tick(2);
    EXPECT_EQ(form->Edit5->text(), "cala=1001%");
    EXPECT_EQ(form->Edit9->text(), "calb=+0000%");
    tick(2);
    EXPECT_EQ(form->Edit9->text(), "calb=-0012%");
    EXPECT_EQ(portMeter(*form).held()->session().panelState(), PanelRefreshStage::Idle);
    EXPECT_EQ(takeCommands(2), Strings({"?cala%", "?calb%"}));
}

TEST_F(CalibrationPanel, ShowsTheGainRoundedAndTheZeroOffsetTruncated) {
    const struct {
        double cala;
        const char* text;
    } gains[] = {
        {1.0, "cala=1000%"}, {1.2346, "cala=1235%"}, {0.0, "cala=0000%"}, {9.9999, "cala=10000%"}};
    // The gain goes out in thousandths: 1.2346 gives 1234.6, rounded to 1235. Four digits are a
    // minimum and no limit, so 9.9999 becomes 10000.
    for (const auto& g : gains) {
        form->ShowCala(g.cala);
        EXPECT_EQ(form->Edit5->text(), g.text) << g.cala;
    }
    const struct {
        double calb;
        const char* text;
    } zeroOffsets[] = {{0.0, "calb=+0000%"},
                       {0.0379, "calb=+0037%"},
                       {-0.012, "calb=-0012%"},
                       {-0.0009, "calb=00000%"},
                       {-9.5, "calb=-9500%"}};
    // Here the fraction is cut off: 0.0379 gives 37.9 and is shown as 37, where the gain's
    // rounding would give 38.
    for (const auto& z : zeroOffsets) {
        form->ShowCalb(z.calb);
        EXPECT_EQ(form->Edit9->text(), z.text) << z.calb;
    }
}

TEST_F(CalibrationPanel, ChoosingCalibrationAgainRestartsTheRefreshFromTheGainQuery) {
    readPower("10.5");
    takeCommands(1);
    meter.scriptReply("?cala%", "cala=1.5000");
    form->Calibration1->Click();
    tick();
    form->Calibration1->Click();
    tick();
    // The first query's reply arrives after the second click. It is neither shown as the gain nor
    // taken for a power, which the unchanged 10.5 mW proves.
    EXPECT_EQ(form->Edit5->text(), "cala=1000%") << "the reply due to the first refresh is dropped";
    EXPECT_EQ(form->Edit3->text(), " P=10.5mW");

    tick(4);
    EXPECT_EQ(form->Edit5->text(), "cala=1500%");
    EXPECT_EQ(portMeter(*form).held()->session().panelState(), PanelRefreshStage::Idle);
    EXPECT_EQ(takeCommands(3), Strings({"?cala%", "?cala%", "?calb%"}));
}

TEST_F(CalibrationPanel, ClosedDuringItsRefreshItStillGetsTheParameters) {
    meter.scriptReply("?cala%", "cala=0.9870");
    meter.scriptReply("?calb%", "calb=+0.0250");
    form->Calibration1->Click();
    tick(2);
    // The gain has been taken and the offset not yet asked for. Hiding the panel does not stop the
    // refresh, so the next two ticks still fill its edit.
    form->Button1->click();
    EXPECT_TRUE(form->Panel5->isHidden());
    tick(2);
    EXPECT_EQ(form->Edit5->text(), "cala=0987%");
    EXPECT_EQ(form->Edit9->text(), "calb=+0025%");
    EXPECT_TRUE(form->Panel5->isHidden());
}

TEST_F(CalibrationPanel, SetSendsTheTextsAsTheyStand) {
    form->Edit5->setText("cala=0950%");
    form->Button6->click();
    form->Edit9->setText("calb=-0042%");
    form->Button7->click();
    // Not a number, but sent all the same: the panel does not check the text. The meter keeps the
    // 0.95 it was given before.
    form->Edit5->setText("cala=1x%");
    form->Button6->click();
    EXPECT_EQ(takeCommands(3), Strings({"cala=0950%", "calb=-0042%", "cala=1x%"}));
    EXPECT_EQ(meter.cala(), 0.95);
    EXPECT_EQ(meter.calb(), -0.042);

    form->Edit9->setText("");
    form->Button7->click();
    // The zero command marks the end of the wait. Commands arrive in order, so if it is all the
    // meter has received, the empty edit sent nothing before it.
    form->Button4->click();
    meter.waitForCommands(1, 2s);
    EXPECT_EQ(meter.received(), "zero%") << "an empty edit writes nothing";
}

TEST_F(CalibrationPanel, TempZeroZeroesTheMeter) {
    meter.setLaserPower(0.0);
    ASSERT_GT(meter.reading(), 0.5) << "the dark signal stays on the sensor";
    form->Button4->click();
    EXPECT_EQ(takeCommands(1), Strings({"zero%"}));
    EXPECT_NEAR(meter.reading(), 0.0, 1e-3);
}

TEST_F(SaveAllPara, CancelledItSendsNothing) {
    // No answer to the question was prepared, which counts as declining it. The next tick then
    // sends an ordinary power query.
    form->Button5->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, ShownBox::Kind::Confirm);
    EXPECT_EQ(dialogs.shown[0].title, "Warning");
    EXPECT_EQ(dialogs.shown[0].text, "Save calibration data?");
    tick();
    EXPECT_EQ(takeCommands(1), Strings({"?pw%"}));
    EXPECT_TRUE(form->Button5->isEnabled());
}

TEST_F(SaveAllPara, ConfirmedItStoresAtTheNextSendingTickAndShowsTheMetersAnswerAfterTheTick) {
    tick(); // a power query is out; its reply is not the answer to the store
    takeCommands(1);
    dialogs.confirmAnswers = {true};
    form->Button5->click();
    EXPECT_FALSE(form->Button5->isEnabled()) << "one store at a time";
    tick(2); // the power reply read, then the store sent
    EXPECT_EQ(takeCommands(1), Strings({"saveall%"}));
    tick();
    EXPECT_EQ(dialogs.messages(), QStringList()) << "the meter is given its 500 ms";

    clock.advance(500ms);
    // The tick is taken apart here, without delivering the form's posted calls. That separates the
    // moment the answer is read from the moment the box opens, as a box inside the tick would hold
    // up the tick itself.
    form->meterBench().tick(0);
    completeReadOf(portMeter(*form).held()->session().port(), meter);
    EXPECT_EQ(dialogs.messages(), QStringList()) << "no box inside the tick";
    QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
    EXPECT_EQ(dialogs.messages(), QStringList({"SAVED"}));
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().title, "laserpower");
    EXPECT_TRUE(form->Button5->isEnabled());
    tick();
    EXPECT_EQ(takeCommands(1), Strings({"?pw%"})) << "the readings go on";
}

TEST_F(SaveAllPara, ASilentMeterIsReportedInsteadOfAnEarlierReply) {
    readPower("12.5");
    meter.setFault(SimFault::Silent);
    dialogs.confirmAnswers = {true};
    form->Button5->click();
    // The store goes out at this tick, and after 500 ms the next one finds no reply. The 12.5 read
    // earlier must not pass for the meter's answer.
    tick();
    clock.advance(500ms);
    tick();
    EXPECT_EQ(dialogs.messages(), QStringList({kNoAnswer}));
    EXPECT_EQ(takeCommands(2), Strings({"?pw%", "saveall%"}));
}

TEST_F(CalibrationPanel, OpenedTwiceBeforeItsReplyRecordsNoPointTheMeterDidNotGive) {
    readPower("200.8");
    form->Edit2->setText("0"); // every reading a point
    form->Start1->Click();
    ASSERT_EQ(form->Recorder.state(), RunState::Running);
    takeCommands(1);

    form->Calibration1->Click();
    tick(); // the gain query goes out
    form->Calibration1->Click();
    // At interval 0 any accepted reading would become a point, so a gain reply mistaken for a
    // power would show up in the count below.
    tick(3);
    EXPECT_EQ(takeCommands(2), Strings({"?cala%", "?cala%"}));
    EXPECT_EQ(form->Recorder.points().count(), 0) << "no power query, no point";
}

} // namespace
} // namespace calibration_panel_test

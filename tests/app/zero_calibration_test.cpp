// SPDX-License-Identifier: MIT
#include "calibration_commands.h"
#include "calibration_error.h"
#include "calibration_form.h"

namespace zero_calibration_test {
namespace {

using namespace std::chrono_literals;

using ZeroCalibration = CalibrationForm;
using WattZeroCalibration = WattCalibrationForm;

// A reading the simulated meter gives in its unit, and the zero-offset command the program must
// send back for it.
struct ZeroReadingCase {
    SimUnit unit;
    const char* reply;
    const char* command;
};

// googletest finds this overload by its name and argument type and uses it to print the parameter,
// so a failing case is named by its reply and unit.
void PrintTo(const ZeroReadingCase& c, std::ostream* out) {
    *out << c.reply << ' ';
    PrintTo(c.unit, out);
}

using ZeroReading = OnEachUnit<CalibrationForm, ZeroReadingCase>;

TEST_F(ZeroCalibration, PzeroClearsTheOffsetsAndSlowsTheCycle) {
    form->Button2->click();
    // No tick has run, so both commands come from the click itself, and the zero reading is still
    // to be asked for.
    meter.waitForCommands(2, 2s);
    EXPECT_EQ(meter.received(), "deloft%calb=+0000%") << "back to back";
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_EQ(portMeter(*form).held()->session().zeroState(),
              ZeroCalibrationStage::AwaitPowerQuery);
    // The cycle runs at one second while the zero reading is pending, against the usual 200 ms it
    // returns to afterwards.
    EXPECT_EQ(form->meterBench().tickInterval(0).count(), 1000);
    EXPECT_TRUE(form->meterBench().ticking(0));
}

TEST_P(ZeroReading, GoesBackToTheMeterSignReversed) {
    meter.scriptReply("?pw%", GetParam().reply);
    form->Button2->click();
    tick(2);
    // The old offset is cleared before the query, so the reading is the meter's uncorrected zero.
    // On a mW meter 0.37 is 3.7 steps, truncated to 3 and sent as -0003, while -0.37 is rounded to
    // 4 and sent as +0004. Four digits are the least, not the limit: 1000.00 gives 10000.
    EXPECT_EQ(takeCommands(4), Strings({"deloft%", "calb=+0000%", "?pw%", GetParam().command}));
    EXPECT_EQ(form->Edit9->text(), GetParam().command);
    EXPECT_EQ(portMeter(*form).held()->session().zeroState(), ZeroCalibrationStage::Idle);
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_EQ(form->meterBench().tickInterval(0).count(), 200);
    EXPECT_TRUE(form->meterBench().ticking(0));
}

// Positive readings are truncated and negative ones rounded, in steps of 0.1 mW on a mW meter
// and of 1 mW on a W meter.
INSTANTIATE_TEST_SUITE_P(
    MetersUnit, ZeroReading,
    ::testing::Values(ZeroReadingCase{SimUnit::Milliwatt, "0.37", "calb=-0003%"},
                      ZeroReadingCase{SimUnit::Milliwatt, "-0.37", "calb=+0004%"},
                      ZeroReadingCase{SimUnit::Milliwatt, "1.25", "calb=-0012%"},
                      ZeroReadingCase{SimUnit::Milliwatt, "-1.25", "calb=+0013%"},
                      ZeroReadingCase{SimUnit::Milliwatt, "0.00", "calb=-0000%"},
                      ZeroReadingCase{SimUnit::Milliwatt, "1000.00", "calb=-10000%"},
                      ZeroReadingCase{SimUnit::Watt, "0.0123", "calb=-0012%"},
                      ZeroReadingCase{SimUnit::Watt, "-0.0123", "calb=+0012%"}));

TEST_F(ZeroCalibration, AReplyDueWhenPzeroIsPressedIsNotTheZeroReading) {
    meter.scriptReply("?pw%", "5.00");
    tick();
    // The first query is taken before the reply is changed, so its answer is 5.00 and is still due
    // when the button is pressed.
    takeCommands(1);
    meter.scriptReply("?pw%", "0.70");
    form->Button2->click();
    tick();
    EXPECT_EQ(form->Edit3->text(), " P=5mW");
    // The 5 mW reading is shown but not used, and the stage has not moved; used as the zero, it
    // would have given calb=-0050%.
    EXPECT_EQ(portMeter(*form).held()->session().zeroState(),
              ZeroCalibrationStage::AwaitPowerQuery);
    // One tick sends a fresh query and the next reads 0.70, which is 7 steps of 0.1 mW.
    tick(2);
    EXPECT_EQ(form->Edit9->text(), "calb=-0007%");
}

TEST_F(ZeroCalibration, DuringAGainCalibrationTheGainCommandGoesFirst) {
    meter.scriptReply("?pw%", "190.00");
    form->Button3->click();
    form->Button2->click();
    tick(8);
    // A single ?pw% serves both calibrations. The zero command follows from it as 190.00 / 0.1 =
    // 1900 steps, sign reversed, and goes out after the gain command.
    EXPECT_EQ(takeCommands(8), Strings({"deloft%", "calb=+0000%", "?cala%", "?calb%", "?offset%",
                                        "?pw%", "cala=1053%", "calb=-1900%"}));
    EXPECT_EQ(form->Edit5->text(), "cala=1053%");
    EXPECT_EQ(form->Edit9->text(), "calb=-1900%");
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_EQ(form->meterBench().tickInterval(0).count(), 200);
}

TEST_F(ZeroCalibration, PzeroWhileTheMeterIsLostCompletesOnTheFirstReadingAfterItIsBack) {
    readPower("20000");
    ASSERT_EQ(form->Edit3->text(), " No Connection ");
    meter.scriptReply("?pw%", "0.50");
    // Takes the commands sent so far off the record, so the list checked below starts with those
    // of the button.
    takeCommands(2);
    form->Button2->click();
    EXPECT_TRUE(form->meterBench().ticking(0));
    EXPECT_EQ(form->meterBench().tickInterval(0).count(), 1000);
    tick(2); // the probe, which the meter answers, and at once the power query
    // The answered probe alone does not end the lost state on the display; the reading taken by
    // the next tick does, and it also completes the calibration.
    EXPECT_EQ(form->Edit3->text(), " No Connection ");
    tick();
    EXPECT_EQ(takeCommands(5), Strings({"deloft%", "calb=+0000%", "?ST%", "?pw%", "calb=-0005%"}));
    EXPECT_EQ(form->Edit3->text(), " P=0.5mW");
    EXPECT_EQ(form->Edit9->text(), "calb=-0005%");
    EXPECT_EQ(form->meterBench().tickInterval(0).count(), 200);
}

// The cycle's validity window keeps every reading it passes within 32 bits, so the meter cannot
// give such a reading; the rule must still not wrap it into some other command.
TEST(ZeroCalibrationCommand, AReadingBeyondTheCommandsRangeIsRefusedWithWhy) {
    try {
        // 3,000,000 W in steps of 1 mW is 3,000,000,000, more than the 2,147,483,647 a signed
        // 32-bit number can hold.
        zeroCalibrationCommandFor(3e6, PowerUnit::Watt);
        // Reached only when nothing was thrown. The try block stands in place of EXPECT_THROW so
        // that the message can be compared as well.
        ADD_FAILURE() << "no error";
    } catch (const CalibrationError& error) {
        EXPECT_EQ(error.Message(), "The zero calibration could not be computed because the "
                                   "reading 3000000 is too large for a zero-offset command.");
    }
}

} // namespace
} // namespace zero_calibration_test

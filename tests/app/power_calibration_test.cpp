// SPDX-License-Identifier: MIT
#include "calibration_form.h"
#include "comma_locale.h"

namespace power_calibration_test {
namespace {

using PowerCalibration = CalibrationForm;

// The same gain calibration on a meter of each unit, whose zero offset counts in that unit.
struct GainCalibrationCase {
    SimUnit unit;
    // Together with the offset this forms the meter's zero point: calb times 100 on a milliwatt
    // meter, calb as it stands on a watt meter.
    const char* calb;
    const char* offset;
    const char* reading;
    const char* reference;
    // The digits are the gain in thousandths, so "cala=1010%" has to leave the meter with the
    // factor 1.01 given in meterCala.
    const char* command;
    const char* shownReading;
    double meterCala;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as the raw bytes of the struct, which are mostly pointers.
void PrintTo(const GainCalibrationCase& c, std::ostream* out) {
    PrintTo(c.unit, out);
}

using UnitPowerCalibration = OnEachUnit<CalibrationForm, GainCalibrationCase>;

// The field holds 200 from the start, so a click with nothing typed already begins a calibration.
// The button stays disabled while the session is busy, which keeps a second click from starting
// another.
TEST_F(PowerCalibration, PCalTakesAPositiveReferenceInTheUsersNotation) {
    EXPECT_EQ(form->Edit4->text(), "200");
    form->Button3->click();
    EXPECT_EQ(form->RefPower, 200.0);
    EXPECT_EQ(portMeter(*form).held()->session().calState(), GainCalibrationStage::AskGain);
    EXPECT_FALSE(form->Button3->isEnabled());
}

// The form exists before the locale changes, so the separator must not be one remembered from its
// construction.
TEST_F(PowerCalibration, PCalReadsTheReferenceWithTheUsersDecimalSeparator) {
    CommaLocale comma;
    form->Edit4->setText("1,5");
    form->Button3->click();
    EXPECT_EQ(form->RefPower, 1.5);
    EXPECT_EQ(portMeter(*form).held()->session().calState(), GainCalibrationStage::AskGain);
}

// "1,5" is refused here but accepted under the comma locale above, and "150mW" shows that a number
// followed by other text does not count as a number.
TEST_F(PowerCalibration, PCalIgnoresAReferenceThatIsNoPositiveNumber) {
    for (const char* text : {"0", "-5", "abc", "", "150mW", "1,5"}) {
        form->Edit4->setText(text);
        form->Button3->click();
        EXPECT_EQ(portMeter(*form).held()->session().calState(), GainCalibrationStage::Idle)
            << text;
        EXPECT_TRUE(form->Button3->isEnabled()) << text;
    }
    // The refusal is silent, and the next tick sends the ordinary power query instead of the first
    // parameter query, so nothing of a calibration was left queued.
    EXPECT_TRUE(dialogs.shown.empty());
    tick();
    EXPECT_EQ(takeCommands(1), Strings({"?pw%"}));
}

TEST_P(UnitPowerCalibration, ReadsTheParametersAndTheNextReadingThenSendsAndShowsTheGain) {
    const GainCalibrationCase& c = GetParam();
    scriptParameters("cala=1.0000", c.calb, c.offset);
    meter.scriptReply("?pw%", c.reading);
    form->Edit4->setText(c.reference);
    form->Button3->click();
    // A query goes out on one tick and its reply is read on the next, so four queries take eight
    // ticks. The gain command leaves with the last reply and needs no tick of its own.
    tick(8);
    EXPECT_EQ(takeCommands(5), Strings({"?cala%", "?calb%", "?offset%", "?pw%", c.command}));
    EXPECT_EQ(form->Edit5->text(), c.command);
    EXPECT_EQ(portMeter(*form).held()->session().calState(), GainCalibrationStage::Idle);
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_EQ(form->Edit3->text(), c.shownReading);
    EXPECT_EQ(meter.cala(), c.meterCala);
}

// The gain is (reference - zero) / (reading - zero) times the old cala of 1. In milliwatts that is
// (100 - 1) / (99 - 1) = 1.0102, sent as 1010; in watts the zero is 0.05 + 0.1, so (1.5 - 0.15) /
// (1.3 - 0.15) = 1.1739, sent as 1174.
INSTANTIATE_TEST_SUITE_P(MetersUnit, UnitPowerCalibration,
                         ::testing::Values(
                             // calb 0.01 is 1 mW.
                             GainCalibrationCase{SimUnit::Milliwatt, "calb=+0.0100",
                                                 "offset=0.0000", "99.00", "100", "cala=1010%",
                                                 " P=99mW", 1.01},
                             // calb 0.05 is 0.05 W, counted with the offset.
                             GainCalibrationCase{SimUnit::Watt, "calb=+0.0500", "offset=0.1000",
                                                 "1.3000", "1.5", "cala=1174%", " P=1.3W", 1.174}));

TEST_F(PowerCalibration, AGainThatCannotBeSentSendsNothingAndSaysWhy) {
    const struct {
        const char* what;
        const char* calb;
        const char* reading;
        const char* reference;
        const char* shownReading;
        const char* message;
    } cases[] = {
        {"a reading that equals the zero offset", "calb=+0.0100", "1.00", "200", " P=1mW",
         "The gain calibration could not be computed because the reading equals the zero "
         "offset."},
        // 0.05 mW against 200 mW is a gain of 0.00025: "cala=0000%" would make the meter read 0.
        {"a gain whose command would carry 0", "calb=+0.0000", "200.00", "0.05", " P=200mW",
         "The gain calibration could not be computed because the new gain factor would be "
         "zero, negative or too large for a gain command."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        scriptParameters("cala=1.0000", c.calb, "offset=0.0000");
        meter.scriptReply("?pw%", c.reading);
        form->Edit4->setText(c.reference);
        // A command left from earlier, so that a failed calibration can be seen to leave the field
        // alone.
        form->Edit5->setText("cala=0950%");
        form->Button3->click();
        tick(8);
        EXPECT_EQ(dialogs.errors(), QStringList({c.message}));
        EXPECT_EQ(form->Edit5->text(), "cala=0950%");
        EXPECT_EQ(portMeter(*form).held()->session().calState(), GainCalibrationStage::Idle);
        EXPECT_TRUE(form->Button3->isEnabled());
        EXPECT_EQ(form->Edit3->text(), c.shownReading) << "the reading is shown all the same";
        EXPECT_TRUE(form->meterBench().ticking(0));

        tick();
        // Where a successful calibration sends its gain command, the fifth entry is the next
        // ordinary power query.
        EXPECT_EQ(takeCommands(5), Strings({"?cala%", "?calb%", "?offset%", "?pw%", "?pw%"}));
        EXPECT_EQ(meter.cala(), 1.0);
        tick(); // the last query's reply, so that the next case starts on a sending tick
    }
}

} // namespace
} // namespace power_calibration_test

// SPDX-License-Identifier: MIT
#include "calibration_form.h"
#include "comma_locale.h"

namespace {

using PowerCalibration = CalibrationForm;
using WattPowerCalibration = WattCalibrationForm;

} // namespace

// The click alone stores the reference in RefPower, moves CalState from 0 to 1 and disables
// Button3. No tick is needed for that.
TEST_F(PowerCalibration, PCalTakesAPositiveReferenceInTheUsersNotation) {
    EXPECT_EQ(form->Edit4->text(), "200");
    form->Button3->click();
    EXPECT_EQ(form->RefPower, 200.0);
    EXPECT_EQ(form->CalState, 1);
    EXPECT_FALSE(form->Button3->isEnabled());

    // No tick runs here to finish the calibration, so the test puts the state back by hand.
    // Button3 must be enabled again because click() does nothing on a disabled button.
    form->CalState = 0;
    form->Button3->setEnabled(true);
    CommaLocale comma;
    form->Edit4->setText("1,5");
    form->Button3->click();
    EXPECT_EQ(form->RefPower, 1.5);
    EXPECT_EQ(form->CalState, 1);
}

// The whole text has to be a number above zero, so a trailing unit is refused. "1,5" is refused
// here because no CommaLocale is in force, while the test above accepts it under one.
TEST_F(PowerCalibration, PCalIgnoresAReferenceThatIsNoPositiveNumber) {
    for (const char* text : {"0", "-5", "abc", "", "150mW", "1,5"}) {
        form->Edit4->setText(text);
        form->Button3->click();
        EXPECT_EQ(form->CalState, 0) << text;
        EXPECT_TRUE(form->Button3->isEnabled()) << text;
    }
    EXPECT_TRUE(dialogs.shown.empty());
    // The next command is the plain reading query and not "?cala%", which shows that no
    // calibration was begun.
    tick();
    EXPECT_EQ(takeCommands(1), Strings({"?pw%"}));
}

// With calb 0.0100 the zero offset is 1 mW, and it is taken from both powers: (100 - 1) / (99 - 1)
// = 1.0102. The command carries the gain in thousandths, 1010, while NewCala keeps the unrounded
// quotient.
TEST_F(PowerCalibration, ReadsTheParametersAndTheNextReadingThenSendsAndShowsTheGain) {
    scriptParameters("cala=1.0000", "calb=+0.0100", "offset=0.0000");
    meter.scriptReply("?pw%", "99.00");
    form->Edit4->setText("100");
    form->Button3->click();
    // Sending and reply ticks alternate, so eight ticks cover the three parameters and one
    // reading. The gain command goes out within them.
    tick(8);
    EXPECT_EQ(takeCommands(5), Strings({"?cala%", "?calb%", "?offset%", "?pw%", "cala=1010%"}));
    EXPECT_EQ(form->Edit5->text(), "cala=1010%");
    EXPECT_NEAR(form->NewCala, 99.0 / 98.0, 1e-12);
    EXPECT_EQ(form->CalState, 0);
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_EQ(form->Edit3->text(), " P=99mW");
    EXPECT_EQ(meter.cala(), 1.01);
}

// Here calb and offset add up to 0.15 W, so the gain is (1.5 - 0.15) / (1.3 - 0.15) = 1.1739,
// rounded up to 1174. Scaling the offset by 100, as for milliwatts, would give 0985.
TEST_F(WattPowerCalibration, CountsTheZeroOffsetInWattsOnAWattMeter) {
    scriptParameters("cala=1.0000", "calb=+0.0500", "offset=0.1000");
    meter.scriptReply("?pw%", "1.3000");
    form->Edit4->setText("1.5");
    form->Button3->click();
    tick(8);
    EXPECT_EQ(takeCommands(5), Strings({"?cala%", "?calb%", "?offset%", "?pw%", "cala=1174%"}));
    EXPECT_EQ(form->Edit5->text(), "cala=1174%");
}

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
         "The power calibration could not be computed because the reading equals the zero "
         "offset."},
        // 0.05 mW against 200 mW is a gain of 0.00025: "cala=0000%" would make the meter read 0.
        {"a gain whose command would carry 0", "calb=+0.0000", "200.00", "0.05", " P=200mW",
         "The power calibration could not be computed because the new gain factor would be "
         "zero, negative or too large for a gain command."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        scriptParameters("cala=1.0000", c.calb, "offset=0.0000");
        meter.scriptReply("?pw%", c.reading);
        form->Edit4->setText(c.reference);
        // Edit5 and NewCala start at 0.95, which differs from the meter's 1.0000, so a failed
        // calibration that overwrote either would show.
        form->Edit5->setText("cala=0950%");
        form->NewCala = 0.95;
        form->Button3->click();
        tick(8);
        EXPECT_EQ(dialogs.errors(), QStringList({c.message}));
        EXPECT_EQ(form->Edit5->text(), "cala=0950%");
        EXPECT_EQ(form->NewCala, 0.95);
        EXPECT_EQ(form->CalState, 0);
        EXPECT_TRUE(form->Button3->isEnabled());
        EXPECT_EQ(form->Edit3->text(), c.shownReading) << "the reading is shown all the same";
        EXPECT_TRUE(form->Reading_Timer->Enabled());

        // This ninth tick sends the next reading query. Finding it fifth, where the gain command
        // would stand, proves that polling goes on and nothing was sent.
        tick();
        EXPECT_EQ(takeCommands(5), Strings({"?cala%", "?calb%", "?offset%", "?pw%", "?pw%"}));
        EXPECT_EQ(meter.cala(), 1.0);
        tick(); // the last query's reply, so that the next case starts on a sending tick
    }
}

// SPDX-License-Identifier: MIT
// An operator calibrating the simulated meter through the panel, the meter answering from its own
// model: each calibration must change what the meter reads the way the operator meant.
#include "calibration_form.h"

namespace calibration_session_test {
namespace {

using CalibrationSession = CalibrationForm;
using WattCalibrationSession = WattCalibrationForm;

TEST_F(CalibrationSession, PzeroInTheDarkThenPCalUnderTheLaserMakeTheMeterReadTheReference) {
    form->Calibration1->Click();
    tick(4);
    EXPECT_EQ(form->Edit5->text(), "cala=1000%");
    EXPECT_EQ(form->Edit9->text(), "calb=+0000%");

    meter.setLaserPower(0.0);
    tick(2);
    ASSERT_NEAR(portMeter(*form).held()->session().power(), 0.8, 1e-9) << "the dark signal";
    // One calb count moves this reading by 0.1, so a dark 0.8 needs -8 counts. The zero is set
    // before the gain, since a dark signal left in would be taken for laser light.
    form->Button2->click();
    tick(2);
    EXPECT_EQ(form->Edit9->text(), "calb=-0008%");
    tick(2);
    EXPECT_NEAR(portMeter(*form).held()->session().power(), 0.0, 0.01);

    meter.setLaserPower(200.0);
    tick(2);
    ASSERT_NEAR(portMeter(*form).held()->session().power(), 200.0, 0.01);
    form->Edit4->setText("180");
    form->Button3->click();
    tick(8);
    EXPECT_EQ(form->Edit5->text(), "cala=0900%");
    tick(2);
    // The meter reads gain times raw signal plus offset. The raw signal is 200.8, light and dark
    // together, so a gain of 0.900 gives 180.72 - 0.8 = 179.92. One gain count is worth about 0.2
    // here, hence the tolerance of 0.1.
    EXPECT_NEAR(portMeter(*form).held()->session().power(), 180.0, 0.1);
    EXPECT_NEAR(meter.reading(), 180.0, 0.1);

    form->Calibration1->Click();
    tick(4);
    EXPECT_EQ(form->Edit5->text(), "cala=0900%") << "the panel shows what the meter now holds";
    EXPECT_EQ(form->Edit9->text(), "calb=-0008%");
}

TEST_F(WattCalibrationSession, PCalCountsAZeroOffsetSetByHandInWatts) {
    form->Edit9->setText("calb=+0050%");
    form->Button7->click();
    tick(2);
    ASSERT_NEAR(portMeter(*form).held()->session().power(), 0.2008 + 0.05, 1e-9)
        << "the light and the dark signal, and calb";
    form->Edit4->setText("0.3");
    form->Button3->click();
    tick(8);
    // The gain scales the raw signal alone and calb is added afterwards, so it is (0.3 - 0.05) /
    // 0.2008 = 1.245. Dividing 0.3 by the displayed 0.2508 would give 1196 instead.
    EXPECT_EQ(form->Edit5->text(), "cala=1245%");
    tick(2);
    EXPECT_NEAR(portMeter(*form).held()->session().power(), 0.3, 0.0002);
}

} // namespace
} // namespace calibration_session_test

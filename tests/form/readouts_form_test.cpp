// SPDX-License-Identifier: MIT
// The Max, Min, Aver and RmsDev readouts on the chart, written from the run's points in the
// meter's own unit.
#include "run_form.h"

using namespace std::chrono_literals;

namespace {

// The inherited constructors let a derived fixture choose the simulated meter's options.
class Readouts : public RunForm {
protected:
    using RunForm::RunForm;

    // Every reading a point, so each reading below is recorded.
    void startRecordingEveryReading() {
        type(form->Edit2, "0");
        form->Start1->Click();
    }
    void record(double power) { readAfter(400ms, power); }

    // The order is Max, Min, Aver, RmsDev, and the expected lists below follow it.
    QStringList shown() const {
        return {form->max_power_text->Caption(), form->min_power_text->Caption(),
                form->aver_power_text->Caption(), form->rmsdev_text->Caption()};
    }
};

class WattReadouts : public Readouts {
protected:
    WattReadouts() : Readouts(SimOptions::deterministic(SimUnit::Watt)) {}
};

// This text stays while points are being recorded, since the deviation is written only when the
// run is stopped or paused.
const QString kDesignedRmsDev = QStringLiteral(" RmsDev: ----- ");

} // namespace

TEST_F(Readouts, ShowTheRunInMilliwattsForAMilliwattMeter) {
    startRecordingEveryReading();
    record(500.0);
    EXPECT_EQ(shown(),
              QStringList({" Max:500.0mW ", " Min:500.0mW ", " Aver:500.00mW ", kDesignedRmsDev}));
    // The minimum is clamped to -9.999, but the average uses the reading as it came: (500 - 12) /
    // 2 = 244.00, where the clamped value would give 245.00. A negative minimum also drops the
    // leading space.
    record(-12.0);
    EXPECT_EQ(shown(),
              QStringList({" Max:500.0mW ", "Min:-9.999mW ", " Aver:244.00mW ", kDesignedRmsDev}));
    EXPECT_EQ(form->MinPower, -9.999) << "the clamped minimum is kept";
    form->Stop1->Click();
    EXPECT_EQ(form->rmsdev_text->Caption(), " RmsDev:over ");

    // Starting again drops the earlier points. The deviation divides by n - 1: 1.0 and 1.01 give
    // 0.01 / √2 = 0.00707 mW, shown as 7.07 µW, where dividing by n would give 5 µW.
    form->Start1->Click();
    record(1.0);
    record(1.01);
    form->Stop1->Click();
    EXPECT_EQ(form->rmsdev_text->Caption(), " RmsDev:7.07µW ");
    EXPECT_NEAR(form->RmsDev, 7.071, 0.001) << "kept as shown, in thousandths";
}

TEST_F(WattReadouts, ShowTheRunInWattsForAWattMeter) {
    startRecordingEveryReading();
    // Max and Min carry three decimals here and Aver four, so 9.9996 is rounded up to 10.000 in
    // the first two only.
    record(9.9996);
    EXPECT_EQ(shown(),
              QStringList({" Max:10.000W ", " Min:10.000W ", " Aver:9.9996W ", kDesignedRmsDev}));
    record(-10.0);
    EXPECT_EQ(shown(),
              QStringList({" Max:10.000W ", "Min:-10.000W ", " Aver:-0.0002W ", kDesignedRmsDev}));
    EXPECT_EQ(form->MinPower, -10.0) << "exactly -10 is not clamped";
    form->Stop1->Click();
    EXPECT_EQ(form->rmsdev_text->Caption(), " RmsDev:over ");

    form->Start1->Click();
    record(1.0);
    record(1.01);
    form->Stop1->Click();
    EXPECT_EQ(form->rmsdev_text->Caption(), " RmsDev:7.07mW ");
    form->Stop1->Click();

    // Pausing writes the deviation as stopping does. For 1.0 and 2.0 it is 1 / √2 = 0.707, large
    // enough to stay in watts, unlike the 7.07 mW above.
    form->Start1->Click();
    record(1.0);
    record(2.0);
    form->Pause1->Click();
    EXPECT_EQ(form->rmsdev_text->Caption(), " RmsDev:0.707W ");
}

TEST_F(WattReadouts, KeepTheirTextsUntilSomethingIsRecorded) {
    // These texts differ in spacing from those the form writes, such as " Max:10.000W ", so even
    // rewriting the same value would be noticed.
    const QStringList designed = {" Max: 0.000W ", " Min:0.000W", " Aver: 0.1234W",
                                  kDesignedRmsDev};
    // The unit must already be known, or the unchanged texts would prove nothing about learning
    // it.
    ASSERT_EQ(form->PowerInWatts, PowerUnit::Watt);
    EXPECT_EQ(shown(), designed) << "learning the unit rewrites no readout";
    startRecordingEveryReading();
    EXPECT_EQ(shown(), designed);
    form->Stop1->Click();
    EXPECT_EQ(shown(), designed) << "a run without points has no deviation";
}

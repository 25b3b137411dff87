// SPDX-License-Identifier: MIT
// The Max, Min, Aver and RmsDev readouts on the chart, written from the run's points in the
// meter's own unit.
#include "run_form.h"

#include <QLabel>

namespace readouts_form_test {
namespace {

using namespace std::chrono_literals;

class Readouts : public RunForm {
protected:
    using RunForm::RunForm;

    // Every reading a point, so each reading below is recorded.
    void startRecordingEveryReading() {
        // The interval has to be set before Start, because a change of the settings stops a run
        // under way.
        type(form->Edit2, "0");
        form->Start1->Click();
    }
    void record(double power) { readAfter(400ms, power); }

    // The order is Max, Min, Aver, RmsDev, and the expected lists below must keep it.
    QStringList shown() const {
        return {form->max_power_text->Caption(), form->min_power_text->Caption(),
                form->aver_power_text->Caption(), form->rmsdev_text->Caption()};
    }
};

class WattReadouts : public Readouts {
protected:
    WattReadouts() : Readouts(SimOptions::deterministic(SimUnit::Watt)) {}
};

// The text the deviation readout keeps until a run with at least two points is paused or stopped.
const QString kDesignedRmsDev = QStringLiteral(" RmsDev: ----- ");

// The same runs on a meter of each unit: a point, one at or below -10, then two runs whose
// deviations fall below 0.01 and below 1 of the unit.
struct RunInTheMetersUnit {
    SimUnit unit;
    double first;
    QStringList afterFirst;
    double second;
    QStringList afterSecond;
    // The deviation divides by n - 1, so two points give their difference over the square root of
    // 2: 0.01 / 1.414 = 0.00707, shown in the next smaller unit.
    const char* thousandthsRmsDev; // of 1.0 and 1.01
    const char* rmsDev;            // of 1.0 and 2.0
};

void PrintTo(const RunInTheMetersUnit& c, std::ostream* out) {
    PrintTo(c.unit, out);
}

using UnitReadouts = OnEachUnit<Readouts, RunInTheMetersUnit>;

TEST_P(UnitReadouts, ShowTheRunInTheMetersUnit) {
    const RunInTheMetersUnit& c = GetParam();
    startRecordingEveryReading();
    record(c.first);
    EXPECT_EQ(shown(), c.afterFirst);
    record(c.second);
    EXPECT_EQ(shown(), c.afterSecond);
    form->Stop1->Click();
    EXPECT_EQ(form->rmsdev_text->Caption(), " RmsDev:over ");

    startOver();
    record(1.0);
    record(1.01);
    form->Stop1->Click();
    EXPECT_EQ(form->rmsdev_text->Caption(), c.thousandthsRmsDev);

    startOver();
    record(1.0);
    record(2.0);
    form->Pause1->Click();
    EXPECT_EQ(form->rmsdev_text->Caption(), c.rmsDev);
}

// In milliwatts -12 is clamped to -9.999 while the average uses the real value: (500 - 12) / 2 =
// 244. In watts -10 is shown unclamped, 9.9996 rounds up to 10.000, and the average is (9.9996 -
// 10) / 2 = -0.0002.
INSTANTIATE_TEST_SUITE_P(
    MetersUnit, UnitReadouts,
    ::testing::Values(
        RunInTheMetersUnit{
            SimUnit::Milliwatt, 500.0,
            QStringList({" Max:500.0mW ", " Min:500.0mW ", " Aver:500.00mW ", kDesignedRmsDev}),
            -12.0,
            QStringList({" Max:500.0mW ", "Min:-9.999mW ", " Aver:244.00mW ", kDesignedRmsDev}),
            " RmsDev:7.07µW ", " RmsDev:0.707mW "},
        RunInTheMetersUnit{
            SimUnit::Watt, 9.9996,
            QStringList({" Max:10.000W ", " Min:10.000W ", " Aver:9.9996W ", kDesignedRmsDev}),
            -10.0,
            QStringList({" Max:10.000W ", "Min:-10.000W ", " Aver:-0.0002W ", kDesignedRmsDev}),
            " RmsDev:7.07mW ", " RmsDev:0.707W "}));

TEST_F(WattReadouts, KeepTheirTextsUntilSomethingIsRecorded) {
    // The spacing differs from that of written readouts, so even rewriting the same number would
    // show up as a change.
    const QStringList designed = {" Max: 0.000W ", " Min:0.000W", " Aver: 0.1234W",
                                  kDesignedRmsDev};
    // The unit must be known by now, or unchanged texts would prove nothing about learning it.
    ASSERT_EQ(form->benchMeter(0).unit(), PowerUnit::Watt);
    EXPECT_EQ(shown(), designed) << "learning the unit rewrites no readout";
    startRecordingEveryReading();
    EXPECT_EQ(shown(), designed);
    form->Stop1->Click();
    EXPECT_EQ(shown(), designed) << "a run without points has no deviation";
}

// If the clamped -9.999 were kept as the run's minimum, the following -10 would count as lower and
// the readout would change to -10.000.
TEST_F(WattReadouts, ClampOnlyTheMinimumTheyShowNotTheRunsOwn) {
    form->Statistics1->Click();
    const auto* statisticsMin = form->findChild<QLabel*>(QStringLiteral("min"));
    ASSERT_NE(statisticsMin, nullptr);
    startRecordingEveryReading();
    record(-12.0);
    record(-10.0);
    EXPECT_EQ(form->min_power_text->Caption(), "Min:-9.999W ")
        << "-12 is still the minimum: -10 is no new one";
    EXPECT_EQ(statisticsMin->text(), "-12 W") << "one minimum, whatever the readout can show";
}

} // namespace
} // namespace readouts_form_test

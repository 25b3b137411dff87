// SPDX-License-Identifier: MIT
// Starting, pausing, resuming and stopping runs against the simulated meter, with the points
// timed by the fake clock: when points come, how runs end, and what a run's buffer holds.
#include "address_space_cap.h"
#include "run_form.h"

#include "run_settings.h"

#include <functional>
#include <limits>

namespace run_control_test {
namespace {

using namespace std::chrono_literals;

using Ms = std::chrono::milliseconds;

class RunControl : public RunForm {};

// One menu item both pauses and resumes, so its caption has to follow the state. Stopping from
// Paused is the case where "&Resume" could be left behind.
TEST_F(RunControl, MenuFollowsTheRunState) {
    EXPECT_TRUE(menuIsStopped());
    form->Pause1->Click(); // disabled: nothing happens
    EXPECT_EQ(form->Recorder.state(), RunState::Stopped);

    form->Start1->Click();
    EXPECT_EQ(form->Recorder.state(), RunState::Running);
    EXPECT_FALSE(form->Start1->Enabled());
    EXPECT_TRUE(form->Pause1->Enabled());
    EXPECT_EQ(form->Pause1->Caption(), "&Pause");
    EXPECT_TRUE(form->Stop1->Enabled());

    form->Pause1->Click();
    EXPECT_EQ(form->Recorder.state(), RunState::Paused);
    EXPECT_FALSE(form->Start1->Enabled());
    EXPECT_TRUE(form->Pause1->Enabled());
    EXPECT_EQ(form->Pause1->Caption(), "&Resume");
    EXPECT_TRUE(form->Stop1->Enabled());

    form->Pause1->Click();
    EXPECT_EQ(form->Recorder.state(), RunState::Running);
    EXPECT_EQ(form->Pause1->Caption(), "&Pause");

    form->Pause1->Click();
    form->Stop1->Click();
    EXPECT_EQ(form->Recorder.state(), RunState::Stopped);
    EXPECT_TRUE(menuIsStopped()) << "stopping a paused run shows Pause again";
}

// The designed settings are 60 points at 60 s, hence 60 minutes. The reading at 59.6 s falls 0.4 s
// short of the interval, and after the first point 59 points, or 59 minutes, are left.
TEST_F(RunControl, FirstPointComesOneIntervalAfterStart) {
    form->Start1->Click();
    EXPECT_EQ(form->Edit8->text(), "60");
    EXPECT_EQ(form->Label4->Caption(), "Min ");

    readAfter(59'600ms);
    EXPECT_EQ(pointsOnChart(), 0);
    readAfter(400ms);
    EXPECT_EQ(pointsOnChart(), 1);
    EXPECT_EQ(form->Edit8->text(), "59");
    EXPECT_EQ(form->Label4->Caption(), "Min ");
    readAfter(59'600ms);
    EXPECT_EQ(pointsOnChart(), 1) << "the second point is due 120 s after Start";
}

// Readings alternate 0.5 either side of 13, so the squares add up to 60 * 0.25 = 15 and the
// deviation is the root of 15 / 59 = 0.504. Dividing by 60 would read 0.500.
TEST_F(RunControl, TheDesignedRunEndsByItselfAtItsSixtiethPoint) {
    form->Start1->Click();
    for (int i = 0; i < 60; ++i) {
        readAfter(60s, i % 2 == 0 ? 12.5 : 13.5);
    }
    EXPECT_EQ(pointsOnChart(), 60);
    EXPECT_EQ(form->Recorder.pointsLeft(), 0);
    EXPECT_TRUE(menuIsStopped());
    EXPECT_EQ(form->Edit8->text(), "0");
    EXPECT_EQ(form->Label4->Caption(), "Snd ");
    EXPECT_EQ(form->rmsdev_text->Caption(), " RmsDev:0.504mW ");

    readAfter(60s);
    EXPECT_EQ(pointsStored(), 60u) << "a stopped run records nothing";
}

// Only running time counts towards the interval: 30 s before the pause and 30 s after it make the
// third point due, and the 600 s between add nothing. The stored times start at 0 with the first
// point, so they read 0, 60, 120 with no trace of the pause.
TEST_F(RunControl, PauseAndResumeNeitherLoseNorAddAPoint) {
    form->Start1->Click();
    readAfter(60s, 10.0);
    readAfter(60s, 11.0);
    readAfter(30s);
    form->Pause1->Click();
    EXPECT_EQ(form->rmsdev_text->Caption(), " RmsDev:0.707mW ");

    readAfter(300s);
    readAfter(300s);
    EXPECT_EQ(pointsStored(), 2u);
    form->Pause1->Click();
    readAfter(29'600ms);
    EXPECT_EQ(pointsStored(), 2u) << "59.6 s of running since the second point";
    readAfter(400ms);
    ASSERT_EQ(pointsStored(), 3u);
    const std::span<const double> times = form->Recorder.points().timesSec();
    EXPECT_EQ(std::vector<double>(times.begin(), times.end()), (std::vector<double>{0, 60, 120}));
}

// One point leaves n - 1 at zero, so there is no deviation to write.
TEST_F(RunControl, PausingAfterOnePointLeavesTheDeviationAsItWas) {
    form->Start1->Click();
    readAfter(60s);
    form->Pause1->Click();
    EXPECT_EQ(form->rmsdev_text->Caption(), " RmsDev: ----- ");
}

TEST_F(RunControl, EachRunTimesItsPointsFromItsOwnStart) {
    form->Start1->Click();
    readAfter(60s, 50.0);
    readAfter(60s, 60.0);
    // Stopping 50 s into an interval leaves time that could leak into the next run.
    readAfter(50s);
    form->Stop1->Click();

    startOver();
    EXPECT_EQ(pointsOnChart(), 0) << "Start clears the chart";
    EXPECT_EQ(pointsStored(), 0u) << "Start replaces the buffer";
    EXPECT_EQ(form->max_power_text->Caption(), " Max:60.00mW ") << "kept until the first point";
    // With the old 50 s carried over, this reading would already complete an interval and be
    // recorded.
    readAfter(10s);
    readAfter(49'600ms);
    EXPECT_EQ(pointsOnChart(), 0) << "the stopped run's time does not carry over";
    readAfter(400ms, 5.0);
    EXPECT_EQ(pointsOnChart(), 1);
    EXPECT_EQ(form->max_power_text->Caption(), " Max:5.000mW ");
    EXPECT_EQ(form->min_power_text->Caption(), " Min:5.000mW ");
    EXPECT_EQ(form->aver_power_text->Caption(), " Aver:5.0000mW ");
}

TEST_F(RunControl, AtIntervalZeroEveryReadingIsAPointWithItsRunningTime) {
    type(form->Edit2, "0");
    // At interval 0 a reading is taken to come every 0.4 s, so the designed 60 minutes hold 3600 *
    // 2.5 = 9000 points.
    ASSERT_EQ(form->TotalPoints, 9000);
    form->Start1->Click();
    readAfter(400ms);
    // 8999 / 2.5 = 3599.6 s is just under an hour, and the minutes are cut off, not rounded.
    EXPECT_EQ(form->Edit8->text(), "59") << "8999 points at 2.5 a second";
    EXPECT_EQ(form->Label4->Caption(), "Min ");
    readAfter(400ms);
    readAfter(400ms);
    form->Pause1->Click();
    readAfter(10s);
    // Time also passes between the last paused reading and Resume. Both stretches of 10 s must be
    // left out, so that the fourth point follows the third by 0.4 s.
    clock.advance(10s);
    form->Pause1->Click();
    readAfter(400ms);
    const std::span<const double> times = form->Recorder.points().timesSec();
    ASSERT_EQ(times.size(), 4u);
    EXPECT_DOUBLE_EQ(times[0], 0.0);
    EXPECT_DOUBLE_EQ(times[1], 0.4);
    EXPECT_DOUBLE_EQ(times[2], 0.8);
    EXPECT_DOUBLE_EQ(times[3], 1.2);
}

// One point is taken before the check, so the time left is one second less than the points typed:
// 3601 leaves exactly an hour, 3600 leaves 3599 s and falls back to 59 minutes.
TEST_F(RunControl, TimeLeftShowsTheLargestUnitThatReachesOne) {
    type(form->Edit2, "1");
    const struct {
        const char* points;
        const char* amount;
        const char* unit;
    } borders[] = {
        {"3601", "1", "Hrs "}, // 3600 s left
        {"3600", "59", "Min "},
        {"61", "1", "Min "},
        {"60", "59", "Snd "},
    };
    for (const auto& b : borders) {
        // The run of the previous pass is still going; typing here stops it, which enables Start
        // again.
        type(form->Edit7, b.points);
        startOver();
        readAfter(1s);
        EXPECT_EQ(form->Edit8->text(), b.amount) << b.points;
        EXPECT_EQ(form->Label4->Caption(), b.unit) << b.points;
    }
}

// Even an entry that is refused ends the run. Unlike Stop, a change of the settings writes no
// deviation.
TEST_F(RunControl, AnyChangeOfTheSettingsStopsTheRunWithoutItsDeviation) {
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"interval", [&] { type(form->Edit2, "30"); }},
        {"time", [&] { type(form->Edit6, "45"); }},
        {"unit", [&] { chooseUnit(kHoursUnit); }},
        {"points", [&] { type(form->Edit7, "90"); }},
        {"refused points", [&] { type(form->Edit7, "-1"); }},
    };
    for (const auto& [name, change] : changes) {
        // Puts the interval back to 1 s after a pass that changed it, so the two readings below
        // are both points.
        type(form->Edit2, "1");
        form->Start1->Click();
        readAfter(1s, 10.0);
        readAfter(1s, 20.0);
        // A marker no readout would produce; the points 10 and 20 would otherwise give a deviation
        // to show.
        form->rmsdev_text->setCaption("unchanged");
        change();
        EXPECT_EQ(form->Recorder.state(), RunState::Stopped) << name;
        EXPECT_TRUE(menuIsStopped()) << name;
        EXPECT_EQ(form->rmsdev_text->Caption(), "unchanged") << name;
        readAfter(600s);
        EXPECT_EQ(pointsStored(), 2u) << name;
    }
}

// Zero points means no planned end, but the buffer still holds 1000, and filling it stops the run
// just as a planned end does, deviation included.
TEST_F(RunControl, ARunWithoutAnEndStopsWhenItsBufferIsFull) {
    type(form->Edit2, "0");
    type(form->Edit7, "0");
    form->Start1->Click();
    for (int i = 0; i < 999; ++i) {
        readAfter(400ms, 10.0 + i % 2);
    }
    EXPECT_EQ(form->Recorder.state(), RunState::Running);
    // 999 points past zero at 2.5 a second are -399.6 s, cut to -399. A negative time does not
    // reach one minute, so it stays in seconds.
    EXPECT_EQ(form->Edit8->text(), "-399") << "a run without an end counts below zero";
    EXPECT_EQ(form->rmsdev_text->Caption(), " RmsDev: ----- ");

    readAfter(400ms, 10.0);
    EXPECT_EQ(form->Recorder.state(), RunState::Stopped);
    EXPECT_TRUE(menuIsStopped());
    EXPECT_EQ(form->rmsdev_text->Caption(), " RmsDev:0.500mW ");
    readAfter(400ms);
    EXPECT_EQ(pointsStored(), 1000u);
    EXPECT_EQ(pointsOnChart(), 1000);
}

// The new buffer has to be obtained before the old one is given up: the operator agreed to drop
// the unsaved points, yet a start that fails must still leave them on the chart and in the
// recorder.
TEST_F(RunControl, AStartWhoseBufferCannotBeHadLeavesTheLastRunInPlace) {
    form->Start1->Click();
    readAfter(60s, 10.0);
    readAfter(60s, 20.0);
    form->Stop1->Click();

    // Set directly on the form rather than typed, so the entry field's handling plays no part.
    form->TotalPoints = std::numeric_limits<std::int32_t>::max();
    {
        // The cap lives only for this block, so the checks and the later start run without it.
        AddressSpaceCap cap;
        startOver();
    }
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors().front().startsWith("Not enough memory to record a run of "
                                                    "2147483647 points"))
        << dialogs.errors().front().toStdString();
    EXPECT_EQ(form->Recorder.state(), RunState::Stopped);
    EXPECT_TRUE(menuIsStopped());
    EXPECT_EQ(pointsStored(), 2u) << "the last run's points can still be saved";
    EXPECT_EQ(pointsOnChart(), 2);

    // A failed start must not block the next one, so an ordinary size is tried afterwards.
    form->TotalPoints = 60;
    startOver();
    EXPECT_EQ(form->Recorder.state(), RunState::Running);
}

} // namespace
} // namespace run_control_test

// SPDX-License-Identifier: MIT
// A run across a lost meter keeps its schedule in true seconds: points due while the meter is
// lost are missing rather than made up from later readings, each point keeps the time it was
// due, and the run ends on time whatever was missed.
#include "run_recorder.h"
#include "session_reports.h"

namespace run_across_outage_test {
namespace {

using namespace std::chrono_literals;

class OutageInARun : public SessionReports, private RunRecorder::Listener {
protected:
    void SetUp() override {
        open();
        tick(2);
    }

    // Interval 1 s and the given points, started now.
    void startRun(int points) {
        const RunPlan plan{.intervalSec = 1, .totalPoints = points};
        recorder.start(plan, *RunRecorder::bufferFor(plan));
        m_start = clock.now();
    }

    // Ticks as the running timer would; every reading the meter gives is the moment it is read
    // (seconds since Start, one tick after the query), so each point shows which reading it was
    // taken from.
    void runWithTimedReadings(std::chrono::milliseconds duration) {
        for (auto passed = 0ms; passed < duration; passed += 200ms) {
            const double secondsAtTheReply =
                std::chrono::duration<double>(clock.now() - m_start).count() + 0.4;
            std::string reply = cFormat("%.1f", secondsAtTheReply);
            reply.resize(13, ' ');
            meter.scriptReply("?pw%", reply);
            tick();
        }
    }

    // A run of the given points, started now, whose meter falls silent 2.6 s in and is lost for
    // the given time (the third silent query makes it lost 1.2 s later).
    void runThenLoseTheMeter(int points, std::chrono::milliseconds silence) {
        startRun(points);
        runWithTimedReadings(2600ms);
        meter.setFault(SimFault::Silent);
        runWithTimedReadings(silence);
        ASSERT_TRUE(lost());
    }

    std::vector<double> pointTimes() const {
        const auto times = recorder.points().timesSec();
        return {times.begin(), times.end()};
    }

    void afterTick() override {
        recorder.setMeterAnswering(0, !lost());
        recorder.followSchedule();
    }
    void readingAccepted(double power) override {
        SessionReports::readingAccepted(power);
        recorder.takeReading(power, clock.wallTimeMs());
    }
    void pointRecorded() override {}
    void runEnded() override { ++runsEnded; }
    void pointsLeftChanged() override {}

    RunRecorder recorder{clock, *this};
    int runsEnded = 0;
    Clock::TimePoint m_start;
};

TEST_F(OutageInARun, PointsDueWhileLostAreMissingAndNoneIsMadeUpFromALaterReading) {
    runThenLoseTheMeter(10, 4000ms);
    EXPECT_EQ(recorder.state(), RunState::Running) << "a lost meter does not end the run";
    EXPECT_EQ(recorder.pointsLeft(), 4) << "the points left follow the schedule while lost";

    meter.setFault(SimFault::None);
    runWithTimedReadings(5000ms);
    ASSERT_EQ(recorder.state(), RunState::Stopped) << "the run ends when its time is up";
    EXPECT_EQ(recorder.pointsLeft(), 0);
    EXPECT_EQ(runsEnded, 1);

    const auto samples = recorder.points().values();
    const std::vector<double> times = pointTimes();
    ASSERT_EQ(samples.size(), times.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Point k (due k s into the run, timed k − 1 s) is a reading from [k s, k + 1 s).
        EXPECT_GE(samples[i], times[i] + 1.0) << "point " << i;
        EXPECT_LT(samples[i], times[i] + 2.0)
            << "point " << i << " was made up from a later reading";
    }
    EXPECT_LT(samples.size(), 10u) << "points due during the outage are missing";
    EXPECT_EQ(times.front(), 0.0);
    EXPECT_EQ(times.back(), 9.0);
    EXPECT_EQ(std::count(times.begin(), times.end(), 4.0), 0) << "nothing was recorded at 4 s";
}

TEST_F(OutageInARun, ARunEndsOnTimeWhileTheMeterIsLost) {
    runThenLoseTheMeter(5, 3000ms);
    EXPECT_EQ(recorder.state(), RunState::Stopped);
    EXPECT_EQ(recorder.pointsLeft(), 0);
    EXPECT_EQ(runsEnded, 1);
    EXPECT_EQ(pointTimes(), std::vector<double>({0.0, 1.0}));

    meter.setFault(SimFault::None);
    runWithTimedReadings(2000ms);
    EXPECT_EQ(pointTimes(), std::vector<double>({0.0, 1.0})) << "a finished run stays as it was";
}

TEST_F(OutageInARun, StopEndsARunWhileTheMeterIsLost) {
    runThenLoseTheMeter(100, 2000ms);
    recorder.stop();
    EXPECT_EQ(recorder.state(), RunState::Stopped);
    EXPECT_EQ(runsEnded, 0) << "a run the operator stops did not end by itself";
    EXPECT_TRUE(recorder.statistics().standardDeviation().has_value());
}

} // namespace
} // namespace run_across_outage_test

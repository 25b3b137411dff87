// SPDX-License-Identifier: MIT
// A run without a window: points at their due times in true seconds, none made up across a gap,
// a run that ends on time, pauses that stop its time, and its statistics.
#include "run_recorder.h"

#include "fake_clock.h"

#include <gtest/gtest.h>
#include <vector>

namespace run_recorder_test {
namespace {

using namespace std::chrono_literals;

// Drives a RunRecorder with a fake clock and made-up readings, so that schedules, gaps and pauses
// are tested to the millisecond without waiting. The fixture is also the recorder's listener and
// counts the points and run ends it is told of. A test calls start, then either readFor, which
// moves the clock and follows the schedule, or takeReading and recordPoint directly. The recorder
// is then asked for its points, state and figures. With an interval of 1 s, point k comes due k
// seconds into the run and carries the time k − 1.
class Run : public testing::Test, private RunRecorder::Listener {
protected:
    void start(RunPlan plan) {
        std::optional<RunBuffer> buffer = RunRecorder::bufferFor(plan);
        // A failed ASSERT leaves only this helper, not the test that called it, but it does keep
        // the empty optional from being dereferenced below.
        ASSERT_TRUE(buffer);
        recorder.start(plan, std::move(*buffer));
    }

    // Readings every 400 ms for the given time, as an answering meter gives them; each is the
    // seconds since the start of the readings, so a point shows which reading it came from.
    void readFor(std::chrono::milliseconds duration, bool meterAnswering = true) {
        const auto begin = clock.now();
        // The clock moves before anything is read, so a reading falls on every second step: the
        // pass with 200 ms passed reads at 400 ms, the next reading comes at 800 ms. The rhythm
        // starts anew with each call, which is why a call after 3 s reads first at 3.4 s.
        for (auto passed = 0ms; passed < duration; passed += 200ms) {
            clock.advance(200ms);
            if (meterAnswering && (passed / 200ms) % 2 == 1) {
                recorder.takeReading(secondsSince(begin) + m_readingOffset, clock.wallTimeMs());
            }
            recorder.setMeterAnswering(0, meterAnswering);
            recorder.followSchedule();
        }
        // Carries the readings' count of seconds into the next call, also over time without an
        // answer. After 3 s of readings, the first one of the next call is 0.4 + 3.0 = 3.4.
        m_readingOffset += std::chrono::duration<double>(duration).count();
    }

    std::vector<double> values() const {
        const auto v = recorder.points().values();
        return {v.begin(), v.end()};
    }
    std::vector<double> times() const {
        const auto t = recorder.points().timesSec();
        return {t.begin(), t.end()};
    }

    // The clock is declared before the recorder because members are built in declaration order and
    // the recorder is given the clock.
    FakeClock clock;
    RunRecorder recorder{clock, *this};
    int recorded = 0;
    int ended = 0;
    std::vector<std::int32_t> pointsLeftSeen;

private:
    double secondsSince(Clock::TimePoint begin) const {
        return std::chrono::duration<double>(clock.now() - begin).count();
    }
    void pointRecorded() override { ++recorded; }
    void runEnded() override { ++ended; }
    void pointsLeftChanged() override { pointsLeftSeen.push_back(recorder.pointsLeft()); }

    double m_readingOffset = 0.0;
};

TEST_F(Run, TakesThePointsAtTheirTimesAndEndsWithTheLast) {
    start({1, 3});
    // Readings come at 0.4 s, 0.8 s and so on up to 2.8 s, so the points due at 1 s and 2 s are
    // taken at 1.2 s and 2.0 s, and the one due at 3 s has none yet.
    readFor(3s);
    EXPECT_EQ(recorder.state(), RunState::Running) << "the last point waits for its reading";
    readFor(400ms);
    EXPECT_EQ(times(), std::vector<double>({0.0, 1.0, 2.0}));
    EXPECT_EQ(values(), std::vector<double>({1.2, 2.0, 3.4}))
        << "each point the first reading at or after its time";
    EXPECT_EQ(recorder.state(), RunState::Stopped);
    EXPECT_EQ(recorded, 3);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(recorder.pointsLeft(), 0);
}

TEST_F(Run, MakesUpNoPointAcrossAGapAndEndsOnTimeWithoutTheMeter) {
    start({1, 6});
    readFor(2s);
    readFor(2s, false); // the meter lost
    // Readings return at 4.4 s and 4.8 s. The first serves the point due at 4 s, which carries the
    // time 3.0; the one due at 3 s has had its second and stays out.
    readFor(1s);
    EXPECT_EQ(times(), std::vector<double>({0.0, 1.0, 3.0}))
        << "the point due at 3 s is missing, not taken from the reading at 4.4 s";
    ASSERT_EQ(recorder.state(), RunState::Running);
    readFor(2s, false);
    EXPECT_EQ(recorder.state(), RunState::Stopped) << "its time is up, lost meter or not";
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(recorded, 3);
    // Six points planned less three recorded. The seconds in the message are the times the missing
    // points would have carried.
    EXPECT_EQ(recorder.missedPoints(), 3) << "the points due at 2 s, 4 s and 5 s";
}

TEST_F(Run, StoppedDuringAnOutageItCountsThePointsMissedButNotTheOneDueNow) {
    start({1, 10});
    readFor(2s);
    readFor(3s, false);
    // The stop comes 5 s in, when five points have come due and two are recorded. The fifth came
    // due at this very moment, so it is not counted and two are missed rather than three.
    recorder.stop();
    EXPECT_EQ(recorded, 2);
    EXPECT_EQ(recorder.missedPoints(), 2) << "the points due at 2 s and 3 s";
    recorder.stop();
    EXPECT_EQ(recorder.missedPoints(), 2) << "counted once";
}

TEST_F(Run, APauseStopsItsTimeAndResumingGoesOn) {
    start({1, 10});
    readFor(2s);
    recorder.pause();
    readFor(5s);
    EXPECT_EQ(recorded, 2) << "nothing while paused";
    recorder.resume();
    // The pause lasted from 2 s to 7 s on the clock. The next point is due at 3 s of running time,
    // which is 8 s on the clock, and the first reading from then on comes at 8.2 s; 1400 ms of
    // readings is enough to reach it.
    readFor(1400ms);
    EXPECT_EQ(times(), std::vector<double>({0.0, 1.0, 2.0})) << "running time, not clock time";
    const auto clockTimes = recorder.points().clockTimesMs();
    const std::int64_t startMs = FakeClock::kWallStart.toMSecsSinceEpoch();
    EXPECT_EQ(std::vector<std::int64_t>(clockTimes.begin(), clockTimes.end()),
              std::vector<std::int64_t>({startMs + 1'200, startMs + 2'000, startMs + 8'200}))
        << "the clock time shows the pause";
    EXPECT_EQ(recorder.missedPoints(), 0);
}

TEST_F(Run, KnowsWhenItStartedAndWhenItEnded) {
    clock.advance(90s);
    start({1, 2});
    EXPECT_EQ(recorder.startedAt(), FakeClock::kWallStart.addSecs(90));
    EXPECT_FALSE(recorder.endedAt());
    // The second point is due at 2 s and a reading arrives exactly then, so the run ends at 90 + 2
    // = 92 s; the last 400 ms of this call must not move that end.
    readFor(2400ms);
    ASSERT_EQ(recorder.state(), RunState::Stopped);
    EXPECT_EQ(recorder.endedAt(), FakeClock::kWallStart.addSecs(92));
    clock.advance(60s);
    recorder.stop();
    EXPECT_EQ(recorder.endedAt(), FakeClock::kWallStart.addSecs(92))
        << "stopping a finished run does not move its end";
}

TEST_F(Run, AtIntervalZeroEveryReadingIsAPointTimedByItself) {
    start({0, 3});
    readFor(1200ms);
    // The times count from the first reading, not from the start: readings at 0.4 s, 0.8 s and 1.2
    // s become 0.0, 0.4 and 0.8.
    EXPECT_EQ(times(), std::vector<double>({0.0, 0.4, 0.8}));
    EXPECT_EQ(ended, 1);
}

TEST_F(Run, KeepsTheClockTimeEachReadingWasTakenAt) {
    // Readings taken by a meter another program holds arrive a little after it took them.
    const std::int64_t takenMs = clock.wallTimeMs() - 37;
    for (const std::uint16_t intervalSec : {0, 1}) {
        SCOPED_TRACE(intervalSec);
        start({intervalSec, 3});
        // The fourth reading arrives after the third point has ended the run and must not be kept.
        // The times handed over are not those of the fake clock, and in the second run they even
        // lie before its start, so a recorder that stamped points itself would fail here.
        for (std::int64_t i = 0; i < 4; ++i) {
            clock.advance(1s);
            recorder.takeReading(1.0, takenMs + 1000 * i);
        }
        const auto kept = recorder.points().clockTimesMs();
        ASSERT_EQ(kept.size(), 3u);
        for (std::size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(kept[k], takenMs + 1000 * std::int64_t(k)) << k;
        }
    }
}

TEST_F(Run, ARunWithoutAnEndStopsWhenItsBufferIsFull) {
    // Total points of 0 mean a run without a planned end, so the room bufferFor gives it, 1000
    // points here, is what stops it.
    start({0, 0});
    for (int i = 0; i < 1000; ++i) {
        recorder.recordPoint(1.0, clock.wallTimeMs());
    }
    EXPECT_EQ(recorder.points().count(), 1000);
    EXPECT_EQ(recorder.state(), RunState::Stopped);
    recorder.recordPoint(1.0, clock.wallTimeMs());
    EXPECT_EQ(recorder.points().count(), 1000) << "nothing past the buffer";
}

TEST_F(Run, KeepsTheStatisticsOfItsPointsAndStartsThemAfresh) {
    start({0, 10});
    for (const double power : {2.0, 4.0, 3.0}) {
        recorder.recordPoint(power, clock.wallTimeMs());
    }
    // A reference, not a copy: after the second start below it must show the new run's figures.
    // The deviations from the mean of 3 are −1, +1 and 0, so the deviation is the square root of 2
    // / (3 − 1) = 1.
    const RunStatistics& figures = recorder.statistics();
    EXPECT_EQ(figures.max(), 4.0);
    EXPECT_EQ(figures.min(), 2.0);
    EXPECT_EQ(figures.mean(), 3.0);
    ASSERT_TRUE(figures.standardDeviation());
    EXPECT_DOUBLE_EQ(*figures.standardDeviation(), 1.0);
    EXPECT_EQ(figures.count(), 3);

    start({0, 10});
    // A negative first point shows up extremes that begin at zero, as the maximum would then read
    // 0 instead of −5.
    recorder.recordPoint(-5.0, clock.wallTimeMs());
    EXPECT_EQ(figures.max(), -5.0) << "the first point is both extremes";
    EXPECT_EQ(figures.min(), -5.0);
    EXPECT_FALSE(figures.standardDeviation()) << "one point has no deviation";
    EXPECT_EQ(figures.count(), 1) << "the figures start afresh";
    EXPECT_EQ(figures.mean(), -5.0);
}

TEST_F(Run, AFinishedRunShownFromItsFileHasTheFiguresOfTheSameRunRecorded) {
    start({1, 4});
    readFor(6s);
    ASSERT_EQ(values().size(), 4u);
    // Values, times and figures are copied out first, because showing the finished run replaces
    // what the recorder holds.
    const std::vector<double> recordedValues = values();
    const std::vector<double> recordedTimes = times();
    const RunStatistics recordedFigures = recorder.statistics();
    const int recordedBefore = recorded;

    const QDateTime started(QDate(2026, 1, 2), QTime(3, 4, 5));
    std::optional<RunBuffer> buffer = RunBuffer::allocate(4);
    ASSERT_TRUE(buffer);
    recorder.showFinishedRun(
        {1, recordedValues, recordedTimes, {}, started, started.addSecs(9), 2, 5.5},
        std::move(*buffer));
    EXPECT_EQ(recorder.state(), RunState::Stopped);
    EXPECT_EQ(values(), recordedValues);
    EXPECT_EQ(times(), recordedTimes);
    for (const std::int64_t clockMs : recorder.points().clockTimesMs()) {
        EXPECT_EQ(clockMs, kUnknownWallTimeMs) << "the file kept no clock times";
    }
    // The figures are compared exactly, not within a tolerance: the same points must give the same
    // figures to the last bit.
    EXPECT_EQ(recorder.statistics().count(), recordedFigures.count());
    EXPECT_EQ(recorder.statistics().mean(), recordedFigures.mean());
    EXPECT_EQ(recorder.statistics().standardDeviation(), recordedFigures.standardDeviation());
    EXPECT_EQ(recorder.statistics().driftPctPerHour(), recordedFigures.driftPctPerHour());
    EXPECT_EQ(recorder.statistics().min(), recordedFigures.min());
    EXPECT_EQ(recorder.statistics().max(), recordedFigures.max());
    EXPECT_EQ(recorder.missedPoints(), 2);
    EXPECT_EQ(recorder.startedAt(), started);
    EXPECT_EQ(recorder.endedAt(), started.addSecs(9));
    EXPECT_EQ(recorder.pointsLeft(), 0);
    EXPECT_DOUBLE_EQ(recorder.runningSec(), 5.5);
    clock.advance(1h);
    EXPECT_DOUBLE_EQ(recorder.runningSec(), 5.5) << "its time stands still";
    EXPECT_EQ(recorded, recordedBefore) << "nothing is told as newly recorded";

    recorder.takeReading(99.0, clock.wallTimeMs());
    EXPECT_EQ(values().size(), 4u) << "a finished run takes no reading";
}

} // namespace
} // namespace run_recorder_test

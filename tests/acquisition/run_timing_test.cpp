// SPDX-License-Identifier: MIT
// Running time with pauses, the moment each point is due, and the times of points at every reading.
#include "run_timing.h"

#include <gtest/gtest.h>
#include <vector>

namespace run_timing_test {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

const RunTiming::TimePoint kStart{std::chrono::hours(100)};
constexpr Ms kReadingPeriod{400};

// Feeds one accepted reading every 400 ms to the timing, as the polling cycle does, skipping
// readings while paused or while the meter is lost, and gives the moments (since Start) at which
// points were recorded: a reading is a point when a point has fallen due since the last one.
struct PausedSpan {
    Ms from;
    Ms to;
};
std::vector<Ms> recordedAt(std::uint16_t intervalSec, Ms until, std::vector<PausedSpan> pauses = {},
                           std::vector<PausedSpan> outages = {}) {
    RunTiming timing;
    std::int64_t lastDue = 0;
    timing.start(kStart);
    std::vector<Ms> points;
    for (Ms t = kReadingPeriod; t <= until; t += kReadingPeriod) {
        bool paused = false;
        for (const PausedSpan& pause : pauses) {
            if (t == pause.from) {
                timing.pause(kStart + t);
            }
            if (t == pause.to) {
                timing.resume(kStart + t);
            }
            paused = paused || (t >= pause.from && t < pause.to);
        }
        bool lost = false;
        for (const PausedSpan& outage : outages) {
            lost = lost || (t >= outage.from && t < outage.to);
        }
        if (paused || lost) {
            continue;
        }
        const std::int64_t due =
            intervalSec == 0 ? lastDue + 1 : timing.duePoints(intervalSec, kStart + t);
        if (due > lastDue) {
            lastDue = due;
            points.push_back(t);
        }
    }
    return points;
}

TEST(RunTiming, FirstPointIsDueOneIntervalAfterStart) {
    RunTiming timing;
    timing.start(kStart);
    EXPECT_EQ(timing.duePoints(60, kStart), 0);
    EXPECT_EQ(timing.duePoints(60, kStart + 60s - 1ns), 0);
    EXPECT_EQ(timing.duePoints(60, kStart + 60s), 1);
    EXPECT_EQ(timing.duePoints(60, kStart + 120s - 1ns), 1);
    EXPECT_EQ(timing.duePoints(60, kStart + 120s), 2);
}

TEST(RunTiming, PointsDueDuringAnOutageAreNotMadeUpAfterIt) {
    // Lost from 2.5 s to 6.5 s at an interval of 1 s: the points due at 3, 4, 5 and 6 s are
    // missing, and the first reading after the outage is the point due at 6 s, not the one at 3 s.
    const std::vector<Ms> points = recordedAt(1, Ms{8000}, {}, {{Ms{2500}, Ms{6500}}});
    EXPECT_EQ(points, (std::vector<Ms>{Ms{1200}, Ms{2000}, Ms{6800}, Ms{7200}, Ms{8000}}));
}

TEST(RunTiming, PointsFollowRealSecondsAtTheFirstReadingDue) {
    // 1 s is not a whole number of 400 ms periods: a point waits for the next reading, and the
    // wait is not carried into the next point's due time.
    EXPECT_EQ(recordedAt(1, Ms{3200}), (std::vector<Ms>{Ms{1200}, Ms{2000}, Ms{3200}}));
}

TEST(RunTiming, EveryReadingIsAPointAtIntervalZero) {
    EXPECT_EQ(recordedAt(0, Ms{2000}).size(), 5u);
}

TEST(RunTiming, PauseNeitherLosesNorAddsAPoint) {
    const std::vector<Ms> straight = recordedAt(60, Ms{600'000});
    const std::vector<Ms> paused = recordedAt(60, Ms{700'000}, {{Ms{30'000}, Ms{130'000}}});
    ASSERT_EQ(straight.size(), 10u);
    ASSERT_EQ(paused.size(), 10u);
    for (std::size_t i = 0; i < straight.size(); ++i) {
        EXPECT_EQ(paused[i], straight[i] + Ms{100'000}) << "point " << i + 1;
    }
}

TEST(RunTiming, PointAfterResumingNeedsOnlyTheRestOfItsInterval) {
    // Paused 50 s into the second interval: the second point comes 10 s of running after resume.
    const std::vector<Ms> points = recordedAt(60, Ms{200'000}, {{Ms{110'000}, Ms{150'000}}});
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points[1], Ms{160'000});
}

TEST(RunTiming, RunningTimeStandsStillWhilePaused) {
    RunTiming timing;
    timing.start(kStart);
    timing.pause(kStart + 10s);
    timing.pause(kStart + 20s); // a second pause keeps the first one's time
    EXPECT_EQ(timing.runningTime(kStart + 30s), 10s);
    timing.resume(kStart + 40s);
    timing.resume(kStart + 45s); // resuming a running run changes nothing
    EXPECT_EQ(timing.runningTime(kStart + 50s), 20s);
}

TEST(RunTiming, StartBeginsANewRun) {
    RunTiming timing;
    timing.start(kStart);
    timing.stampPointSec(kStart + 5s);
    timing.pause(kStart + 10s);
    timing.start(kStart + 100s);
    EXPECT_EQ(timing.runningTime(kStart + 103s), 3s);
    EXPECT_DOUBLE_EQ(timing.stampPointSec(kStart + 103s), 0.0);
}

TEST(RunTiming, PointTimesCountRunningSecondsFromTheFirstPoint) {
    RunTiming timing;
    timing.start(kStart);
    EXPECT_DOUBLE_EQ(timing.stampPointSec(kStart + 400ms), 0.0);
    EXPECT_DOUBLE_EQ(timing.stampPointSec(kStart + 800ms), 0.4);
    timing.pause(kStart + 1000ms);
    timing.resume(kStart + 5000ms);
    EXPECT_DOUBLE_EQ(timing.stampPointSec(kStart + 5200ms), 0.8);
    EXPECT_DOUBLE_EQ(timing.stampPointSec(kStart + 3600s + 400ms), 3596.0);
}

TEST(RunTiming, PointTimesAreTheMillisecondsAFileWrites) {
    RunTiming timing;
    timing.start(kStart);
    timing.stampPointSec(kStart);
    // Exactly the number "1.235" reads back as, so a run's figures and its file's agree.
    EXPECT_EQ(timing.stampPointSec(kStart + 1234567us), 1.235);
    EXPECT_EQ(timing.stampPointSec(kStart + 1234499us), 1.234);
    EXPECT_EQ(timing.stampPointSec(kStart + 7200s + 1ms + 500us), 7200.002);
}

} // namespace
} // namespace run_timing_test

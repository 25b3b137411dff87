// SPDX-License-Identifier: MIT
// Peak hold, smoothing and the share of the peak against short sequences of readings worked out
// by hand, and a long run that must not drift.
#include "alignment_tracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace alignment_tracker_test {
namespace {

// Feeds an AlignmentTracker short runs of readings and checks the present power, its peak and the
// present power's share of that peak. The present power is the mean of the newest readings, as
// many as the smoothing asks for, and the peak is the highest such mean, not the highest reading.
// A figure can also be absent, which expectFigure tells apart from zero. No tracker is shared
// between tests, and the table-driven test makes a new one for each sequence.
constexpr std::nullopt_t na = std::nullopt;

void expectFigure(std::optional<double> actual, std::optional<double> expected, const char* what) {
    // A fatal failure leaves only this helper, so an absent figure is never dereferenced, while
    // the calling test goes on to its next check.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected) {
        EXPECT_NEAR(*actual, *expected, 1e-12) << what;
    }
}

struct Sequence {
    const char* name;
    int smoothing;
    std::vector<double> readings;
    std::optional<double> present, peak, percent;
};

TEST(AlignmentTracker, FollowsTheReadings) {
    // In "the peak is of what is shown", the means over up to three readings run 0, 4.5, 3, 3, 1.
    // The peak is therefore 4.5, not the reading of 9, and it is set before the window has filled.
    const Sequence sequences[] = {
        {"no reading yet", 1, {}, na, na, na},
        {"each reading as it is", 1, {4.0, 8.0, 6.0}, 6.0, 8.0, 75.0},
        {"averaged over the two newest", 2, {4.0, 8.0, 6.0}, 7.0, 7.0, 100.0},
        {"fewer readings than the smoothing", 5, {4.0, 8.0}, 6.0, 6.0, 100.0},
        {"the peak is of what is shown", 3, {0.0, 9.0, 0.0, 0.0, 3.0}, 1.0, 4.5, 100.0 / 4.5},
        {"the ring passes its end", 100, std::vector<double>(250, 2.5), 2.5, 2.5, 100.0},
        {"a peak of zero has no share", 1, {0.0, 0.0}, 0.0, 0.0, na},
        {"negative readings have no share", 1, {-2.0, -1.0}, -1.0, -1.0, na},
        {"rising from below zero", 1, {-2.0, 4.0, 1.0}, 1.0, 4.0, 25.0},
        {"smoothing below 1 is 1", 0, {4.0, 8.0}, 8.0, 8.0, 100.0},
        {"smoothing above the most is the most", 1000, std::vector<double>(150, 1.0), 1.0, 1.0,
         100.0},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        AlignmentTracker tracker;
        tracker.setSmoothing(sequence.smoothing);
        for (const double reading : sequence.readings) {
            tracker.add(reading);
        }
        expectFigure(tracker.present(), sequence.present, "present");
        expectFigure(tracker.peak(), sequence.peak, "peak");
        expectFigure(tracker.percentOfPeak(), sequence.percent, "percent of peak");
    }
}

TEST(AlignmentTracker, ResetPeakStartsFromThePresentPower) {
    AlignmentTracker tracker;
    for (const double reading : {5.0, 10.0, 4.0}) {
        tracker.add(reading);
    }
    // The peak falls to the present 4.0 rather than to nothing, so the share is 100 % at once. The
    // next reading of 2.0 is half of it, and 8.0 then raises it again.
    tracker.resetPeak();
    expectFigure(tracker.peak(), 4.0, "peak at the reset");
    expectFigure(tracker.percentOfPeak(), 100.0, "percent at the reset");
    tracker.add(2.0);
    expectFigure(tracker.percentOfPeak(), 50.0, "percent below the new peak");
    tracker.add(8.0);
    expectFigure(tracker.peak(), 8.0, "a new peak");
}

TEST(AlignmentTracker, ChangingTheSmoothingCountsTheReadingsAlreadyTaken) {
    AlignmentTracker tracker;
    for (const double reading : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) {
        tracker.add(reading);
    }
    // Older readings are kept even while only the newest is shown, so the wider window is full at
    // once: (3 + 4 + 5 + 6) / 4 = 4.5. Adding 7.0 drops the 3 and gives 5.5.
    tracker.setSmoothing(4);
    expectFigure(tracker.present(), 4.5, "the four newest");
    tracker.add(7.0);
    expectFigure(tracker.present(), 5.5, "the window moves on");
    tracker.setSmoothing(1);
    expectFigure(tracker.present(), 7.0, "back to the newest alone");
    expectFigure(tracker.peak(), 7.0, "peak");
}

TEST(AlignmentTracker, ALostMeterStartsTheAverageAfreshAndKeepsThePeak) {
    AlignmentTracker tracker;
    tracker.setSmoothing(3);
    for (const double reading : {9.0, 9.0, 9.0}) {
        tracker.add(reading);
    }
    // Were the three nines still in the window, the 3.0 added below would show as (9 + 9 + 3) / 3
    // = 7. Unlike clear(), this call leaves the peak standing.
    tracker.clearReadings();
    expectFigure(tracker.present(), na, "nothing shown while lost");
    expectFigure(tracker.peak(), 9.0, "the peak stays");
    tracker.add(3.0);
    expectFigure(tracker.present(), 3.0, "only the reading after the loss");
    expectFigure(tracker.percentOfPeak(), 100.0 / 3.0, "percent");
    tracker.clear();
    expectFigure(tracker.peak(), na, "another unit forgets the peak");
}

TEST(AlignmentTracker, AMillionReadingsLeaveNoRoundingBehind) {
    // Values far apart in size, added and taken away a million times: a plain running sum would
    // keep an error of the large values' size in its last digits.
    AlignmentTracker tracker;
    tracker.setSmoothing(7);
    for (int i = 0; i < 1'000'000; ++i) {
        tracker.add(i % 3 == 0 ? 9999.123456789 : 0.000123456789);
    }
    // Seven equal readings fill the window of seven, so none of the earlier values belongs in the
    // mean any longer.
    for (int i = 0; i < 7; ++i) {
        tracker.add(0.1);
    }
    // EXPECT_DOUBLE_EQ allows 4 units in the last place, far less than the 1e-12 of expectFigure,
    // which could let a small leftover pass.
    EXPECT_DOUBLE_EQ(*tracker.present(), 0.1);
}

} // namespace
} // namespace alignment_tracker_test

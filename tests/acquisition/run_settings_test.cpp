// SPDX-License-Identifier: MIT
// The run settings rules: derived points and seconds, the unit for a points entry, the bounds.
#include "run_settings.h"

#include <gtest/gtest.h>
#include <limits>

namespace run_settings_test {
namespace {

// Checks the arithmetic that ties a run's interval, time and points together, mostly with tables
// of entries and expected results. Entries are first held to their range, then points are derived
// from seconds or seconds from points, and an empty optional stands for a refusal. An interval of
// 0 counts as 2.5 readings a second. The cases crowd around the places where a product leaves
// signed 32 bits, a quotient is cut or rounded, or the unit changes; this constant marks the first
// of these.
constexpr std::int32_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();

TEST(RunSettings, EntriesOutsideTheirRangeAreRefused) {
    EXPECT_EQ(intervalFromEntry(0), std::uint16_t{0});
    EXPECT_EQ(intervalFromEntry(65535), std::uint16_t{65535});
    EXPECT_EQ(intervalFromEntry(65536), std::nullopt);
    // Cast to 16 bits unsigned, −1 would become 65535, a valid interval, so the range has to be
    // checked on the wide entry.
    EXPECT_EQ(intervalFromEntry(-1), std::nullopt);
    EXPECT_EQ(intervalFromEntry(-100), std::nullopt);

    EXPECT_EQ(timeValueFromEntry(0), 0);
    EXPECT_EQ(timeValueFromEntry(10000), 10000);
    EXPECT_EQ(timeValueFromEntry(10001), std::nullopt);
    EXPECT_EQ(timeValueFromEntry(-100), std::nullopt);
}

TEST(RunSettings, PointsEntryStaysWithinTheRunBounds) {
    struct Case {
        std::int64_t entry;
        std::uint16_t intervalSec;
        std::optional<std::int32_t> accepted;
    };
    // Two bounds apply: kMaxPoints, and points times interval within signed 32 bits. 32769 × 65535
    // = 2,147,516,415 passes 2,147,483,647 and is refused, though the count alone is far below
    // kMaxPoints. The entry that is one above 32 bits must be refused before it is narrowed.
    const Case cases[] = {
        {0, 60, 0},
        {720, 60, 720},
        {kMaxPoints, 1, kMaxPoints},
        {kMaxPoints, 0, kMaxPoints},
        {kMaxPoints + 1, 1, std::nullopt},
        {kMaxPoints + 1, 0, std::nullopt},
        {std::int64_t{kMaxInt32} + 1, 0, std::nullopt},
        {-1, 60, std::nullopt},
        {-100, 0, std::nullopt},
        // 32768 × 65535 is the last product of the widest interval within signed 32 bits.
        {32768, 65535, 32768},
        {32769, 65535, std::nullopt},
        {kMaxPoints, 215, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(totalPointsFromEntry(c.entry, c.intervalSec), c.accepted)
            << c.entry << " points at " << c.intervalSec << " s";
    }
}

TEST(RunSettings, TotalSecondsFollowTheUnitIndex) {
    struct Case {
        std::int32_t timeValue;
        int unitIndex;
        std::optional<std::int32_t> totalSeconds;
    };
    // The 1234 is the current total handed in by the loop below, and an index that names no unit
    // returns it unchanged. 596523 hours are 2,147,482,800 s and still fit; one hour more does
    // not.
    const Case cases[] = {
        {10, kSecondsUnit, 10},
        {60, kMinutesUnit, 3600},
        {60, kHoursUnit, 216000},
        {10000, kHoursUnit, 36'000'000},
        {0, kHoursUnit, 0},
        {77, -1, 1234}, // nothing selected: the seconds stay as they were
        {77, 3, 1234},
        // A rounded hour count shown after a points entry can leave 32 bits when taken back.
        {596524, kHoursUnit, std::nullopt},
        {596523, kHoursUnit, 2'147'482'800},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(totalSecondsFromTime(c.timeValue, c.unitIndex, 1234), c.totalSeconds)
            << c.timeValue << " at index " << c.unitIndex;
    }
}

TEST(RunSettings, PointsFollowFromSecondsAndInterval) {
    struct Case {
        std::int32_t totalSeconds;
        std::uint16_t intervalSec;
        std::optional<std::int32_t> totalPoints;
    };
    // Division drops the remainder, so 119 s at 60 s give 1 point and 10 s give none. At interval
    // 0, 4,000,000 s × 2.5 are exactly kMaxPoints, and one second more is refused.
    const Case cases[] = {
        {3600, 60, 60},
        {3600, 30, 120},
        {3600, 0, 9000}, // 2.5 readings a second
        {7, 0, 17},      // 17.5 truncated
        {216000, 60, 3600},
        {10, 60, 0},
        {0, 60, 0},
        {119, 60, 1},
        {4'000'000, 0, kMaxPoints},
        {4'000'001, 0, std::nullopt},
        {36'000'000, 0, std::nullopt},
        {36'000'000, 1, std::nullopt},
        {36'000'000, 4, 9'000'000},
        {-1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(totalPointsFromSeconds(c.totalSeconds, c.intervalSec), c.totalPoints)
            << c.totalSeconds << " s at " << c.intervalSec << " s";
    }
}

TEST(RunSettings, ChangingMinutesToHoursMultipliesTheRun) {
    // The number 60 stays and only its unit changes, so an hour of 3600 s becomes 60 × 3600 =
    // 216,000 s, and at 60 s apart 60 points become 3600.
    const auto seconds = totalSecondsFromTime(60, kHoursUnit, 3600);
    ASSERT_EQ(seconds, 216000);
    EXPECT_EQ(totalPointsFromSeconds(*seconds, 60), 3600);
}

TEST(RunSettings, TimeChangeThatWouldDeriveTooManyPointsIsRefused) {
    // 10000 hours are 36,000,000 s, a valid time in itself; the refusal comes only when the points
    // are derived. Intervals of 1 s and 0 would need 36 and 90 million points.
    const auto seconds = totalSecondsFromTime(10000, kHoursUnit, 3600);
    ASSERT_TRUE(seconds);
    EXPECT_EQ(totalPointsFromSeconds(*seconds, 1), std::nullopt);
    EXPECT_EQ(totalPointsFromSeconds(*seconds, 0), std::nullopt);
    EXPECT_EQ(totalPointsFromSeconds(*seconds, 60), 600'000);
}

TEST(RunSettings, SecondsFollowFromPoints) {
    EXPECT_EQ(totalSecondsFromPoints(720, 60), 43200);
    // Interval 0 divides by 2.5 readings a second: 9000 / 2.5 = 3600 s. Two points last 0.8 s,
    // which is cut to 0.
    EXPECT_EQ(totalSecondsFromPoints(9000, 0), 3600);
    EXPECT_EQ(totalSecondsFromPoints(7, 0), 2); // 2.8 truncated
    EXPECT_EQ(totalSecondsFromPoints(2, 0), 0);
    EXPECT_EQ(totalSecondsFromPoints(32768, 65535), 2'147'450'880);
    EXPECT_EQ(totalSecondsFromPoints(kMaxPoints, 0), 4'000'000);
}

TEST(RunSettings, PointsEntryPicksTheUnitThatSuitsTheTime) {
    struct Case {
        std::int32_t totalSeconds;
        std::int32_t timeValue;
        int unitIndex;
    };
    // The unit is picked from the seconds before rounding: minutes from 600 s, hours from 36000 s.
    // So 35999 s read 600 minutes, not 10 hours.
    const Case cases[] = {
        {0, 0, kSecondsUnit},
        {599, 599, kSecondsUnit},
        {600, 10, kMinutesUnit},
        {5430, 91, kMinutesUnit}, // 90.5 goes up
        {5429, 90, kMinutesUnit},
        {35999, 600, kMinutesUnit},
        {36000, 10, kHoursUnit},
        {37800, 11, kHoursUnit}, // 10.5 goes up
        {43200, 12, kHoursUnit},
        {2'147'450'880, 596514, kHoursUnit},
        {kMaxInt32, 596523, kHoursUnit},
    };
    for (const Case& c : cases) {
        const TimeInUnit time = timeInUnitFromSeconds(c.totalSeconds);
        EXPECT_EQ(time.timeValue, c.timeValue) << c.totalSeconds << " s";
        EXPECT_EQ(time.unitIndex, c.unitIndex) << c.totalSeconds << " s";
    }
}

TEST(RunSettings, RoundedTimeIsTheExactQuotientWithHalvesGoingUp) {
    for (std::int32_t seconds = 600; seconds < 4'000'000; ++seconds) {
        const std::int32_t divisor = seconds >= 36000 ? 3600 : 60;
        // Adding half the divisor before the integer division makes halves go up: (5430 + 30) / 60
        // = 91, while (5429 + 30) / 60 = 90.
        const std::int32_t exact = (seconds + divisor / 2) / divisor;
        // ASSERT rather than EXPECT stops the loop at the first mismatch instead of reporting up
        // to millions of them.
        ASSERT_EQ(timeInUnitFromSeconds(seconds).timeValue, exact) << seconds << " s";
    }
}

TEST(RunSettings, PointsEntryOfTwelveHoursRoundTrips) {
    const auto points = totalPointsFromEntry(720, 60);
    ASSERT_EQ(points, 720);
    // 720 points at 60 s are 43,200 s, past the 36,000 s where hours begin, so the entry is shown
    // as 12 hours.
    const TimeInUnit time = timeInUnitFromSeconds(totalSecondsFromPoints(*points, 60));
    EXPECT_EQ(time.timeValue, 12);
    EXPECT_EQ(time.unitIndex, kHoursUnit);
}

} // namespace
} // namespace run_settings_test

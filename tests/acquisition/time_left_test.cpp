// SPDX-License-Identifier: MIT
// The time-left readout: seconds from the points left, and its unit borders.
#include "time_left.h"

#include "run_settings.h"

#include <gtest/gtest.h>

namespace time_left_test {
namespace {

TEST(TimeLeft, ShowsTheLargestUnitThatReachesOne) {
    struct Case {
        std::int32_t pointsLeft;
        std::uint16_t intervalSec;
        std::int64_t amount;
        std::string_view unitLabel;
    };
    const Case cases[] = {
        {60, 60, 1, "Hrs "},
        {59, 60, 59, "Min "},
        {3599, 1, 59, "Min "},
        {3600, 1, 1, "Hrs "},
        {7199, 1, 1, "Hrs "},
        {60, 1, 1, "Min "},
        {59, 1, 59, "Snd "},
        {0, 60, 0, "Snd "},
        // Every reading a point: 2 seconds for 5 points, truncated.
        {9000, 0, 1, "Hrs "},
        {150, 0, 1, "Min "},
        {149, 0, 59, "Snd "},
        {2, 0, 0, "Snd "},
        // A run without an end counts below zero.
        {-3, 60, -180, "Snd "},
        {-1000, 0, -400, "Snd "},
        {32768, 65535, 596514, "Hrs "},
    };
    for (const Case& c : cases) {
        const TimeLeft left = timeLeft(c.pointsLeft, c.intervalSec);
        EXPECT_EQ(left.amount, c.amount) << c.pointsLeft << " points at " << c.intervalSec;
        EXPECT_EQ(timeUnitLabel(left.unit), c.unitLabel)
            << c.pointsLeft << " points at " << c.intervalSec;
    }
}

// The window labels a time and the command line gives its symbol from the same unit.
TEST(TimeLeft, EachUnitHasTheWindowsLabelAndTheCommandLinesSymbol) {
    const struct {
        TimeUnit unit;
        std::string_view label;
        std::string_view symbol;
    } cases[] = {
        {TimeUnit::Seconds, "Snd ", "s"},
        {TimeUnit::Minutes, "Min ", "min"},
        {TimeUnit::Hours, "Hrs ", "h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeUnitLabel(c.unit), c.label);
        EXPECT_EQ(timeUnitSymbol(c.unit), c.symbol);
    }
}

TEST(TimeLeft, StartLabelFollowsTheUnitList) {
    EXPECT_EQ(timeUnitLabel(kSecondsUnit), "Snd ");
    EXPECT_EQ(timeUnitLabel(kMinutesUnit), "Min ");
    EXPECT_EQ(timeUnitLabel(kHoursUnit), "Hrs ");
    EXPECT_EQ(timeUnitLabel(-1), "Hrs ");
}

} // namespace
} // namespace time_left_test

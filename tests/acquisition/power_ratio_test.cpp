// SPDX-License-Identifier: MIT
// One meter's power over another's: units converted, and no number where a file or readout would
// otherwise show inf or NaN.
#include "power_ratio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace power_ratio_test {
namespace {

constexpr PowerUnit mW = PowerUnit::Milliwatt;
constexpr PowerUnit W = PowerUnit::Watt;

// The expected values are percentages, while powerRatio returns a plain fraction, so each result
// passes through ratioPercent before it is compared.
TEST(PowerRatio, ConvertsUnitsBeforeDividing) {
    struct Case {
        double numerator;
        PowerUnit numeratorUnit;
        double denominator;
        PowerUnit denominatorUnit;
        double percent;
    };
    // In the first row 0.010 W is 10 mW, and 5 over 10 gives 50 %. Dividing the raw numbers would
    // give 500 instead of 0.5.
    const Case cases[] = {
        {5.0, mW, 0.010, W, 50.0},
        {0.010, W, 5.0, mW, 200.0},
        {2.5, mW, 10.0, mW, 25.0},
        {0.3, W, 1.2, W, 25.0},
        // A numerator below its zero is a number: the meter's noise around nothing.
        {-0.1, mW, 10.0, mW, -1.0},
        {0.0, mW, 10.0, mW, 0.0},
    };
    for (const Case& c : cases) {
        const std::optional<double> fraction =
            powerRatio(c.numerator, c.numeratorUnit, c.denominator, c.denominatorUnit);
        // The assertion ends the test on an empty result, because the next line dereferences the
        // optional.
        ASSERT_TRUE(fraction) << c.numerator << " over " << c.denominator;
        EXPECT_NEAR(ratioPercent(*fraction), c.percent, 1e-9) << c.numerator;
    }
}

TEST(PowerRatio, IsNoNumberWithoutAPositiveFiniteDenominatorOrFiniteResult) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Checking the result alone would not be enough: 5 over -0.001 is -5000 and 5 over infinity is
    // 0, both finite, so the denominator has its own condition. Negative zero compares equal to
    // zero and is refused with it. In the last row the quotient would be 1e616, far above the
    // largest double of about 1.8e308.
    const std::pair<double, double> cases[] = {
        {5.0, 0.0},
        {5.0, -0.001},
        {5.0, -0.0},
        {5.0, nan},
        {nan, 5.0},
        {inf, 5.0},
        {5.0, inf},
        // Finite over finite that overflows.
        {1e308, 1e-308},
    };
    for (const auto& [numerator, denominator] : cases) {
        EXPECT_FALSE(powerRatio(numerator, mW, denominator, mW))
            << numerator << " over " << denominator;
    }
}

TEST(PowerRatio, ReadingsTakenTooFarApartGiveNoNumber) {
    // The third field is the reading's time in milliseconds. The limit is inclusive and works both
    // ways: a denominator exactly kRatioFreshnessMs older or newer still counts, and one
    // millisecond more does not.
    const TimedPower numerator{5.0, mW, 10'000};
    EXPECT_TRUE(powerRatio(numerator, {10.0, mW, 10'000 - kRatioFreshnessMs}));
    EXPECT_TRUE(powerRatio(numerator, {10.0, mW, 10'000 + kRatioFreshnessMs}));
    EXPECT_FALSE(powerRatio(numerator, {10.0, mW, 10'000 - kRatioFreshnessMs - 1}));
    EXPECT_FALSE(powerRatio(numerator, {10.0, mW, 10'000 + kRatioFreshnessMs + 1}));
    // Both times are equal here, so only the zero denominator can be the reason for the refusal.
    EXPECT_FALSE(powerRatio(numerator, {0.0, mW, 10'000}));
}

// Decibels of a power ratio are ten times its base-10 logarithm: 0.5 gives -3.0103 and 100 gives
// 20. Zero and negative fractions have no logarithm, so the optional comes back empty.
TEST(PowerRatio, DecibelsOnlyForAPositiveFraction) {
    EXPECT_NEAR(*ratioDecibels(0.5), -3.0103, 1e-4);
    EXPECT_NEAR(*ratioDecibels(100.0), 20.0, 1e-12);
    EXPECT_DOUBLE_EQ(*ratioDecibels(1.0), 0.0);
    EXPECT_FALSE(ratioDecibels(0.0));
    EXPECT_FALSE(ratioDecibels(-0.01));
}

TEST(RatioName, ReadsBackWhatItWritesAndRefusesTheRest) {
    const RatioChoice choice{"COM3", "COM1"};
    EXPECT_EQ(ratioName(choice), "COM3/COM1");
    EXPECT_EQ(parseRatioName("COM3/COM1"), choice);
    // A name needs exactly one slash with text on both sides; the last two strings fail because
    // they hold two slashes.
    for (const char* bad : {"", "COM3", "/COM1", "COM3/", "/", "COM3//COM1", "a/b/c"}) {
        EXPECT_FALSE(parseRatioName(bad)) << bad;
    }
}

} // namespace
} // namespace power_ratio_test

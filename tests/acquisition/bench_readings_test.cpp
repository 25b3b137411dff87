// SPDX-License-Identifier: MIT
// The newest reading of each meter of a bench and their ratio, as meters come, go and are lost.
#include "bench_readings.h"

#include <gtest/gtest.h>

namespace bench_readings_test {
namespace {

// Checks how BenchReadings keeps one newest reading per meter and derives a ratio from two of
// them. Meters are named by their position on the bench, so removing one renumbers those after it
// and the chosen ratio must follow. The ratio has a number only while both its meters have
// readings taken close enough in time.
constexpr PowerUnit mW = PowerUnit::Milliwatt;
constexpr PowerUnit W = PowerUnit::Watt;

TEST(BenchReadings, RatioComesFromTheNewestReadingOfEachMeter) {
    BenchReadings bench(3);
    bench.setRatio(RatioMeters{2, 0});
    EXPECT_FALSE(bench.ratioFraction()) << "no reading yet";
    bench.take(0, {0.010, W, 1000});
    EXPECT_FALSE(bench.ratioFraction()) << "the numerator has not read";
    // 0.010 W is 10 mW, so 5.0 mW over it gives 0.5; dividing the bare numbers would give 500.
    bench.take(2, {5.0, mW, 1200});
    ASSERT_TRUE(bench.ratioFraction());
    EXPECT_DOUBLE_EQ(*bench.ratioFraction(), 0.5);
    bench.take(2, {2.5, mW, 1400});
    EXPECT_DOUBLE_EQ(*bench.ratioFraction(), 0.25);
    EXPECT_TRUE(bench.inRatio(0));
    EXPECT_FALSE(bench.inRatio(1));
    // Meter 0 last read at 1000, so this reading is one past the allowed gap.
    bench.take(2, {2.5, mW, 1000 + kRatioFreshnessMs + 1});
    EXPECT_FALSE(bench.ratioFraction()) << "the denominator's reading is stale";
}

TEST(BenchReadings, LostMeterGivesTheRatioNoNumber) {
    BenchReadings bench(2);
    bench.setRatio(RatioMeters{1, 0});
    bench.take(0, {4.0, mW, 0});
    bench.take(1, {1.0, mW, 0});
    ASSERT_TRUE(bench.ratioFraction());
    bench.forget(0);
    EXPECT_FALSE(bench.newest(0));
    EXPECT_FALSE(bench.ratioFraction());
}

TEST(BenchReadings, RatioNamingNoTwoMetersOfTheBenchIsNone) {
    // One meter over itself, then a denominator and a numerator beyond a bench of two.
    const RatioMeters refused[] = {{0, 0}, {0, 2}, {5, 1}};
    for (const RatioMeters& ratio : refused) {
        BenchReadings bench(2);
        bench.setRatio(ratio);
        EXPECT_FALSE(bench.ratio()) << ratio.numerator << "/" << ratio.denominator;
    }
}

TEST(BenchReadings, RemovingAMeterMovesTheOthersUpAndKeepsTheirRatio) {
    BenchReadings bench(3);
    bench.take(1, {1.0, mW, 0});
    bench.take(2, {2.0, mW, 0});
    bench.setRatio(RatioMeters{2, 1});
    bench.removeMeter(0);
    ASSERT_EQ(bench.meterCount(), 2U);
    // Both positions drop by one, and the readings move along: 2.0 over 1.0.
    ASSERT_EQ(bench.ratio(), (RatioMeters{1, 0}));
    EXPECT_DOUBLE_EQ(*bench.ratioFraction(), 2.0);
    bench.removeMeter(0);
    EXPECT_FALSE(bench.ratio()) << "its denominator is gone";
    EXPECT_DOUBLE_EQ(bench.newest(0)->power, 2.0);
    bench.addMeter();
    // The added meter takes the last place and starts without a reading.
    EXPECT_FALSE(bench.newest(1));
}

} // namespace
} // namespace bench_readings_test

// SPDX-License-Identifier: MIT
// The Allan deviation against runs whose deviation is known by hand, with and without holes where
// points were missed, its averaging times and their differences, white noise falling as 1/√τ,
// and the runs that give no table.
#include "allan_deviation.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace allan_deviation_test {
namespace {

std::vector<double> alternating(double a, double b, std::size_t count) {
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(i % 2 == 0 ? a : b);
    }
    return values;
}

TEST(AllanDeviation, MatchesRunsKnownByHand) {
    struct Case {
        const char* what;
        std::vector<double> values;
        double tau0Sec;
        // The deviation at τ0, 2τ0, 4τ0, ... as a fraction of the mean.
        std::vector<double> relativeAdev;
    };
    const double a = 10.0;
    const double b = 10.5;
    const double mean = (a + b) / 2;
    std::vector<double> drift;
    // 20 mW and a slope of 0.01 mW/s, one point every 60 s: averages m points apart differ by
    // slope × τ, so the deviation is slope × τ / √2 / mean.
    const double slope = 0.01;
    for (int i = 0; i < 64; ++i) {
        drift.push_back(20.0 + slope * 60.0 * i);
    }
    const double driftMean = 20.0 + slope * 60.0 * 31.5;
    const auto driftAt = [&](double tauSec) { return slope * tauSec / std::sqrt(2.0) / driftMean; };
    const Case cases[] = {
        {"a constant", std::vector<double>(40, 12.345), 1.0, {0, 0, 0, 0, 0}},
        // a, b, a, b: adjacent points differ by b − a; averages of two or more even points out.
        {"an alternating run",
         alternating(a, b, 40),
         0.4,
         {(b - a) / std::sqrt(2.0) / mean, 0, 0, 0, 0}},
        {"a linear drift",
         drift,
         60.0,
         {driftAt(60), driftAt(120), driftAt(240), driftAt(480), driftAt(960)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<AllanPoint> table = allanDeviation(c.values, c.tau0Sec);
        const double mean = std::accumulate(c.values.begin(), c.values.end(), 0.0) /
                            static_cast<double>(c.values.size());
        ASSERT_GE(table.size(), c.relativeAdev.size());
        for (std::size_t i = 0; i < c.relativeAdev.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(table[i].tauSec, c.tau0Sec * std::pow(2.0, double(i)));
            // In the values' own unit, and in percent of their mean.
            EXPECT_NEAR(table[i].adev, c.relativeAdev[i] * mean,
                        1e-12 * std::max(c.relativeAdev[i] * mean, 1.0));
            EXPECT_NEAR(table[i].adevPct, 100 * c.relativeAdev[i],
                        1e-10 * std::max(100 * c.relativeAdev[i], 1.0));
        }
    }
}

TEST(AllanDeviation, LeavesOutEveryAverageAndDifferenceThatWouldSpanAHole) {
    struct Row {
        double tauSec;
        double adev;
        std::int64_t pairs;
    };
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<std::int64_t> places;
        std::vector<Row> rows;
    };
    const double halfRoot = std::sqrt(0.5);
    const Case cases[] = {
        // Without the hole the step from 10 to 20 would be a difference of 10 among five, and
        // m = 2 would have three differences.
        {"a step across a hole", {10, 10, 10, 20, 20, 20}, {0, 1, 2, 4, 5, 6}, {{2.0, 0.0, 4}}},
        // Each stretch of four gives three differences of ±1 at m = 1 and one of averages of 1.5
        // at m = 2; the difference across the hole is not one of them.
        {"a hole between two stretches",
         {1, 2, 1, 2, 1, 2, 1, 2},
         {0, 1, 2, 3, 5, 6, 7, 8},
         {{2.0, halfRoot, 6}, {4.0, 0.0, 2}}},
        {"the same with no hole",
         {1, 2, 1, 2, 1, 2, 1, 2},
         {0, 1, 2, 3, 4, 5, 6, 7},
         {{2.0, halfRoot, 7}, {4.0, 0.0, 5}}},
        {"no grid: every value after the one before",
         {1, 2, 1, 2, 1, 2, 1, 2},
         {},
         {{2.0, halfRoot, 7}, {4.0, 0.0, 5}}},
        // Differences 1 − 2 and 2 − 3: a mean square of 1, halved.
        {"two differences left, the fewest listed",
         {1, 2, 3, 9, 7},
         {0, 1, 2, 4, 6},
         {{2.0, halfRoot, 2}}},
        {"one difference left, which is too few", {1, 2, 4, 9}, {0, 1, 3, 5}, {}},
        {"no two points side by side", {1, 2, 1, 2}, {0, 2, 4, 6}, {}},
        {"places however far apart",
         {1, 2, 1, 2},
         {std::numeric_limits<std::int64_t>::min(), 0, 1, std::numeric_limits<std::int64_t>::max()},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<AllanPoint> table = allanDeviation(c.values, 2.0, c.places);
        ASSERT_EQ(table.size(), c.rows.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(table[i].tauSec, c.rows[i].tauSec);
            EXPECT_NEAR(table[i].adev, c.rows[i].adev, 1e-15);
            EXPECT_EQ(table[i].pairs, c.rows[i].pairs);
        }
    }
}

TEST(AllanDeviation, OfARunPlacesItsPointsOnItsIntervalByTheirTimes) {
    const std::vector<double> values{1, 2, 1, 2, 1, 2, 1, 2};
    struct Case {
        const char* what;
        std::vector<double> timesSec;
        std::uint16_t intervalSec;
        double tau0Sec;
        std::vector<std::int64_t> pairs;
    };
    const Case cases[] = {
        {"points 4 and 5 of an interval of 5 s missed",
         {0, 5, 10, 15, 30, 35, 40, 45},
         5,
         5.0,
         {6, 2}},
        {"every point at its interval", {0, 5, 10, 15, 20, 25, 30, 35}, 5, 5.0, {7, 5}},
        // Every reading is a point, however far apart their times.
        {"interval 0", {0, 0.4, 0.8, 1.2, 5, 5.4, 5.8, 7}, 0, 1.0, {7, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunAllanDeviation run = runAllanDeviation(values, c.timesSec, c.intervalSec);
        ASSERT_EQ(run.tau0Sec, c.tau0Sec);
        std::vector<std::int64_t> pairs;
        for (const AllanPoint& point : run.table) {
            pairs.push_back(point.pairs);
        }
        EXPECT_EQ(pairs, c.pairs);
    }
    EXPECT_FALSE(runAllanDeviation(values, std::vector<double>{}, 0).tau0Sec);
}

TEST(AllanDeviation, OfAChannelTakesAnEmptyCellForAHoleAsAMissedPoint) {
    const double empty = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<double> timesSec;
        std::uint16_t intervalSec;
        std::vector<std::int64_t> pairs;
    };
    const std::vector<double> nine{0, 5, 10, 15, 20, 25, 30, 35, 40};
    const std::vector<double> readings{0, 0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2};
    const Case cases[] = {
        // As "points 4 and 5 missed" with the row at 20 s missing: no average spans it.
        {"an empty cell at an interval", {1, 2, 1, 2, empty, 1, 2, 1, 2}, nine, 5, {6, 2}},
        {"the same row missed",
         {1, 2, 1, 2, 1, 2, 1, 2},
         {0, 5, 10, 15, 25, 30, 35, 40},
         5,
         {6, 2}},
        {"an empty cell at interval 0", {1, 2, 1, 2, empty, 1, 2, 1, 2}, readings, 0, {6, 2}},
        // A hole at either end splits nothing.
        {"an empty first cell", {empty, 1, 2, 1, 2, 1, 2, 1, 2}, readings, 0, {7, 5}},
        {"two empty cells side by side", {1, 2, 1, empty, empty, 2, 1, 2, 1}, nine, 5, {5}},
        {"no cell with a number", std::vector<double>(9, empty), readings, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunAllanDeviation run = runAllanDeviation(c.values, c.timesSec, c.intervalSec);
        ASSERT_TRUE(run.tau0Sec);
        std::vector<std::int64_t> pairs;
        for (const AllanPoint& point : run.table) {
            pairs.push_back(point.pairs);
            EXPECT_TRUE(std::isfinite(point.adev));
        }
        EXPECT_EQ(pairs, c.pairs);
    }
}

TEST(AllanDeviation, DoublesItsAveragingTimeWhileEnoughDifferencesRemain) {
    struct Case {
        std::size_t count;
        std::vector<std::int64_t> pairs;
    };
    // N − 2m + 1 differences for m = 1, 2, 4, ... down to kMinAllanPairs.
    const Case cases[] = {
        {3, {2}}, {4, {3}}, {5, {4, 2}}, {10, {9, 7, 3}}, {17, {16, 14, 10, 2}}, {1000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<AllanPoint> table = allanDeviation(alternating(1, 2, c.count), 5.0);
        if (c.count == 1000) {
            // m up to 256: 1000 − 512 + 1 differences; 512 would leave none.
            ASSERT_EQ(table.size(), 9U);
            EXPECT_EQ(table.back().tauSec, 5.0 * 256);
            EXPECT_EQ(table.back().pairs, 489);
            continue;
        }
        ASSERT_EQ(table.size(), c.pairs.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].pairs, c.pairs[i]);
            EXPECT_GE(table[i].pairs, kMinAllanPairs);
        }
    }
}

TEST(AllanDeviation, OfWhiteNoiseFallsAsTheRootOfTheAveragingTime) {
    std::mt19937_64 random(3);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<double> values;
    for (int i = 0; i < 200'000; ++i) {
        values.push_back(5.0 + noise(random));
    }
    const std::vector<AllanPoint> table = allanDeviation(values, 1.0);
    // White noise of σ: the Allan deviation at τ0 is σ itself, and halves each fourfold τ.
    EXPECT_NEAR(table[0].adev, 0.01, 0.01 * 0.01);
    EXPECT_NEAR(table[2].adev / table[0].adev, 0.5, 0.02);
    EXPECT_NEAR(table[4].adev / table[2].adev, 0.5, 0.05);
}

TEST(AllanDeviation, GivesNoTableWhereThereIsNoneAndNeverNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double huge = std::numeric_limits<double>::max();
    struct Case {
        const char* what;
        std::vector<double> values;
        double tau0Sec;
    };
    const Case cases[] = {
        {"no points", {}, 1.0},
        {"two points", {1.0, 2.0}, 1.0},
        {"a mean of 0", {-1.0, 1.0, -1.0, 1.0}, 1.0},
        {"no spacing", {1.0, 2.0, 3.0}, 0.0},
        {"a negative spacing", {1.0, 2.0, 3.0}, -1.0},
        {"a spacing that is no number", {1.0, 2.0, 3.0}, nan},
        {"a value that is no number", {1.0, nan, 3.0, 4.0}, 1.0},
        {"an infinite value", {1.0, inf, 3.0, 4.0}, 1.0},
        {"values whose sum is no double", {huge, -huge, huge, huge}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(allanDeviation(c.values, c.tau0Sec).empty());
    }
    // A negative mean: the deviation is of its magnitude.
    const std::vector<AllanPoint> negative = allanDeviation(alternating(-10.0, -10.5, 8), 1.0);
    ASSERT_FALSE(negative.empty());
    EXPECT_NEAR(negative[0].adev, 0.5 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(negative[0].adevPct, 0.5 / std::sqrt(2.0) / 10.25 * 100, 1e-13);
}

TEST(AllanTau0, IsTheIntervalOrTheReadingsOwnMeanSpacing) {
    const std::vector<double> times{0.0, 0.4, 0.8, 1.3};
    EXPECT_EQ(allanTau0Sec(60, times), 60.0);
    EXPECT_EQ(allanTau0Sec(60, {}), 60.0);
    EXPECT_DOUBLE_EQ(*allanTau0Sec(0, times), 1.3 / 3);
    EXPECT_FALSE(allanTau0Sec(0, std::vector<double>{2.0}));
    EXPECT_FALSE(allanTau0Sec(0, std::vector<double>{2.0, 2.0, 2.0}));
}

} // namespace
} // namespace allan_deviation_test

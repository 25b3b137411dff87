// SPDX-License-Identifier: MIT
// The stability figures against small runs worked out by hand, the cases where a figure has no
// meaning, and a long noisy run against a direct two-pass computation from its points.
#include "run_statistics.h"

#include "readouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace run_statistics_test {
namespace {

using Points = std::vector<std::pair<double, double>>; // elapsed seconds, power

// Feeds runs of time and power pairs into RunStatistics and compares its figures with known
// answers. Short runs come from a table that also says which figures must be absent, and a long
// noisy one is checked against sums taken around means computed beforehand. A last run of equal
// points checks what the readout shows when rounding leaves a tiny deviation. This helper adds the
// points in the order given.
RunStatistics statisticsOf(const Points& points) {
    RunStatistics statistics;
    for (const auto& [sec, power] : points) {
        statistics.add(sec, power);
    }
    return statistics;
}

void expectFigure(std::optional<double> actual, std::optional<double> expected, const char* name) {
    // Whether the figure exists is settled first, and a mismatch returns from here, so the
    // optional below is read only when it holds a value.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << name;
    if (expected) {
        // The tolerance grows with the expected figure but never falls below 1e-9: 1000 may be off
        // by 1e-6, and 0 by 1e-9.
        EXPECT_NEAR(*actual, *expected, 1e-9 * std::max(1.0, std::abs(*expected))) << name;
    }
}

// A run and the figures it must give, with nullopt for one that must be absent. The table fills
// the fields by position, so their order here has to match its rows.
struct SmallRun {
    const char* name;
    Points points;
    std::optional<double> mean, min, max, deviation, rmsPct, peakToPeakPct, driftPctPerHour;
};

TEST(RunStatistics, SmallRunsAndTheFiguresThatHaveNoMeaning) {
    constexpr std::nullopt_t na = std::nullopt;
    // Percentages are taken of the signed mean. The slope of 30 per hour over a mean of 3 gives
    // 1000 % per hour, and the falling run's −2 per hour over −3 gives a positive drift but a
    // negative peak to peak. A mean of zero leaves no percentage, and two points at one time leave
    // no slope, hence no drift.
    const SmallRun runs[] = {
        {"no point", {}, na, na, na, na, na, na, na},
        {"one point", {{0, 5.0}}, 5.0, 5.0, 5.0, na, na, na, na},
        // Hours 0, 1/60, 2/60 against deviations −1, +1, 0: a slope of 30 per hour.
        {"three points a minute apart",
         {{0, 2.0}, {60, 4.0}, {120, 3.0}},
         3.0,
         2.0,
         4.0,
         1.0,
         100.0 / 3.0,
         200.0 / 3.0,
         1000.0},
        {"a mean of zero", {{0, -1.0}, {1, 1.0}}, 0.0, -1.0, 1.0, std::sqrt(2.0), na, na, na},
        {"two points at one time",
         {{5, 1.0}, {5, 3.0}},
         2.0,
         1.0,
         3.0,
         std::sqrt(2.0),
         100.0 * std::sqrt(2.0) / 2.0,
         100.0,
         na},
        {"a steady laser", {{0, 7.0}, {1, 7.0}, {2, 7.0}}, 7.0, 7.0, 7.0, 0.0, 0.0, 0.0, 0.0},
        {"a falling negative reading",
         {{0, -2.0}, {3600, -4.0}},
         -3.0,
         -4.0,
         -2.0,
         std::sqrt(2.0),
         -100.0 * std::sqrt(2.0) / 3.0,
         -200.0 / 3.0,
         200.0 / 3.0},
    };
    for (const SmallRun& run : runs) {
        SCOPED_TRACE(run.name);
        const RunStatistics statistics = statisticsOf(run.points);
        EXPECT_EQ(statistics.count(), static_cast<std::int64_t>(run.points.size()));
        expectFigure(statistics.mean(), run.mean, "mean");
        expectFigure(statistics.min(), run.min, "min");
        expectFigure(statistics.max(), run.max, "max");
        expectFigure(statistics.standardDeviation(), run.deviation, "standard deviation");
        expectFigure(statistics.rmsStabilityPct(), run.rmsPct, "rms stability");
        expectFigure(statistics.peakToPeakPct(), run.peakToPeakPct, "peak to peak");
        expectFigure(statistics.driftPctPerHour(), run.driftPctPerHour, "drift");
    }
}

TEST(RunStatistics, ALongNoisyRunAgreesWithATwoPassComputation) {
    // Eight hours at 0.4 s of a 9 kW-range reading with a slow drift and noise: large values with
    // small differences, where naive sums of squares lose their digits.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    Points points;
    for (int i = 0; i < 72'000; ++i) {
        const double sec = i * 0.4;
        // The drift is 0.001 a minute, 0.06 an hour, and so about 0.48 over the 28,800 s of the
        // run, on top of noise with a deviation of 0.05.
        points.emplace_back(sec, 9000.0 + 0.001 * sec / 60.0 + noise(random));
    }
    const RunStatistics statistics = statisticsOf(points);

    const auto n = static_cast<double>(points.size());
    double meanSec = 0.0;
    double meanPower = 0.0;
    for (const auto& [sec, power] : points) {
        meanSec += sec / n;
        meanPower += power / n;
    }
    double powerSquares = 0.0;
    double secSquares = 0.0;
    double products = 0.0;
    // The second pass sums products of differences from the finished means. These stay small,
    // whereas the squares of the readings themselves are near 81 million.
    for (const auto& [sec, power] : points) {
        powerSquares += (power - meanPower) * (power - meanPower);
        secSquares += (sec - meanSec) * (sec - meanSec);
        products += (sec - meanSec) * (power - meanPower);
    }
    // Divided by n − 1, as the sample standard deviation is.
    const double deviation = std::sqrt(powerSquares / (n - 1));
    EXPECT_NEAR(*statistics.mean(), meanPower, 1e-9);
    EXPECT_NEAR(*statistics.standardDeviation(), deviation, 1e-9);
    EXPECT_NEAR(*statistics.rmsStabilityPct(), 100.0 * deviation / meanPower, 1e-9);
    // products / secSquares is the least-squares slope per second; times 3600 it is per hour, and
    // over the mean power times 100 a percentage.
    EXPECT_NEAR(*statistics.driftPctPerHour(), 100.0 * products / secSquares * 3600 / meanPower,
                1e-9);
    // Here the reference is the drift built into the points, about 6.7e-4 % per hour, not the
    // second computation. The wider tolerance is needed because noise shifts the fitted slope a
    // little.
    EXPECT_NEAR(*statistics.driftPctPerHour(), 100.0 * 0.06 / 9000.0, 1e-4)
        << "the drift put in: 0.06 per hour";
}

TEST(RunStatistics, EqualPointsHaveNoDeviationToShow) {
    // The running mean of equal points can differ from them in the last bit.
    const RunStatistics statistics = statisticsOf({{0, 0.1}, {1, 0.1}, {2, 0.1}});
    ASSERT_TRUE(statistics.standardDeviation());
    // 5e-6 W is 0.005 mW, half of the last digit shown; anything below it reads 0.00 in the text
    // checked next.
    EXPECT_LT(*statistics.standardDeviation(), 5e-6);
    EXPECT_EQ(rmsDevText(*statistics.standardDeviation(), PowerUnit::Watt).toStdString(),
              " RmsDev:0.00mW ");
}

} // namespace
} // namespace run_statistics_test

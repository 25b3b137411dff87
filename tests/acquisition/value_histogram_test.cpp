// SPDX-License-Identifier: MIT
// The histogram of a run's values: its bins from the smallest to the largest value, the default
// number of bins, the mean and deviation for the ±1σ marks, and runs of one value or none.
#include "value_histogram.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <vector>

namespace value_histogram_test {
namespace {

// The tests give valueHistogram small sets whose bins can be counted by hand. Its result is
// optional: they dereference it where a histogram must exist and check that it is empty where none
// can be made. The default number of bins is checked on its own at the end.
TEST(ValueHistogram, CountsEachValueInItsBinAndTheLargestInTheLast) {
    const std::vector<double> values{1.0, 1.4, 2.0, 2.9, 3.0, 4.99, 5.0};
    const ValueHistogram histogram = *valueHistogram(values, 4);
    EXPECT_EQ(histogram.lowest, 1.0);
    // The width is (5 - 1) / 4 = 1. By that width 5.0 would fall at index 4, one past the end, so
    // it is counted with 4.99 in the last bin.
    EXPECT_EQ(histogram.binWidth, 1.0);
    // [1, 2) [2, 3) [3, 4) [4, 5]
    EXPECT_EQ(histogram.counts, (std::vector<std::int64_t>{2, 2, 1, 2}));
}

TEST(ValueHistogram, AddsUpToEveryValueWhateverTheirSpread) {
    for (const int bins : {1, 3, 7, 100}) {
        SCOPED_TRACE(bins);
        std::vector<double> values;
        for (int i = 0; i < 1000; ++i) {
            // The values spread over about 0.002 around 12.3, so with 100 bins a width is near
            // 0.00002 and rounding matters at the edges. The sum shows that no value is dropped or
            // counted twice.
            values.push_back(12.3 + 0.001 * std::sin(i * 0.37));
        }
        const ValueHistogram histogram = *valueHistogram(values, bins);
        EXPECT_EQ(histogram.counts.size(), std::size_t(bins));
        EXPECT_EQ(std::accumulate(histogram.counts.begin(), histogram.counts.end(), 0LL), 1000);
    }
}

TEST(ValueHistogram, GivesTheMeanAndSampleDeviationForTheMarks) {
    const ValueHistogram histogram = *valueHistogram(std::vector<double>{1.0, 2.0, 3.0, 4.0});
    EXPECT_DOUBLE_EQ(histogram.mean, 2.5);
    ASSERT_TRUE(histogram.standardDeviation);
    // The squared distances from 2.5 add up to 5 and are divided by n - 1 = 3, not by 4.
    EXPECT_DOUBLE_EQ(*histogram.standardDeviation, std::sqrt(5.0 / 3.0));
}

TEST(ValueHistogram, PutsEqualValuesInOneBinAndHasNoneWithoutValues) {
    // With no spread the ten bins asked for shrink to one of width zero.
    const ValueHistogram constant = *valueHistogram(std::vector<double>(50, 7.25), 10);
    EXPECT_EQ(constant.counts, std::vector<std::int64_t>{50});
    EXPECT_EQ(constant.binWidth, 0.0);
    EXPECT_EQ(constant.lowest, 7.25);
    EXPECT_EQ(*constant.standardDeviation, 0.0);
    const ValueHistogram single = *valueHistogram(std::vector<double>{3.0});
    EXPECT_EQ(single.counts, std::vector<std::int64_t>{1});
    // One value leaves n - 1 = 0 to divide by, so there is no deviation, unlike the zero of fifty
    // equal values.
    EXPECT_FALSE(single.standardDeviation);
    // Two values a least step apart: a bin's width would be no double.
    const double tiny = std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(valueHistogram(std::vector<double>{0.0, tiny}, 10)->counts,
              std::vector<std::int64_t>{2});
    // A request for no bins is raised to one.
    EXPECT_EQ(valueHistogram(std::vector<double>{1.0, 2.0}, 0)->counts.size(), 1U);
    EXPECT_FALSE(valueHistogram(std::vector<double>{}));
    const double huge = std::numeric_limits<double>::max();
    // Both values are finite, but their difference overflows a double, so no histogram is given.
    EXPECT_FALSE(valueHistogram(std::vector<double>{-huge, huge}));
}

TEST(ValueHistogram, LeavesEmptyCellsOut) {
    const double empty = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> cells{1.0, empty, 2.0, 3.0, empty};
    const ValueHistogram histogram = *valueHistogram(cells);
    // Two bins for three values, not three for five cells.
    EXPECT_EQ(histogram.counts, (std::vector<std::int64_t>{1, 2}));
    // NaN cells count neither for the range nor for the mean: the edges are 1, 2 and 3, and 2.0
    // opens the second bin.
    EXPECT_EQ(histogram.lowest, 1.0);
    EXPECT_EQ(histogram.mean, 2.0);
    EXPECT_EQ(histogram.standardDeviation, 1.0);
    EXPECT_FALSE(valueHistogram(std::vector<double>(3, empty)));
}

// The root is rounded up and kept from 1 to 100: 10 gives 3.16 and so 4 bins, 101 gives 11, and a
// million gives 1000, cut to 100.
TEST(DefaultHistogramBins, AreTheRootOfTheCountUpToTheMost) {
    const struct {
        std::size_t count;
        int bins;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {10, 4}, {100, 10}, {101, 11}, {1'000'000, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(defaultHistogramBins(c.count), c.bins) << c.count;
    }
}

} // namespace
} // namespace value_histogram_test

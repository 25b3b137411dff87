// SPDX-License-Identifier: MIT
// The sample standard deviation of a run's points around the run's own average.
#include "rms_deviation.h"

#include "readouts.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(RmsDeviation, NeedsTwoPoints) {
    EXPECT_EQ(rmsDeviation({}, 0.0), std::nullopt);
    const std::vector<double> one{5.0};
    EXPECT_EQ(rmsDeviation(one, 5.0), std::nullopt);
}

TEST(RmsDeviation, IsTheSampleStandardDeviation) {
    const std::vector<double> points{1.0, 2.0, 3.0, 4.0};
    ASSERT_TRUE(rmsDeviation(points, 2.5));
    EXPECT_DOUBLE_EQ(*rmsDeviation(points, 2.5), std::sqrt(5.0 / 3.0));
}

TEST(RmsDeviation, MeasuresAroundTheGivenAverage) {
    const std::vector<double> points{1.0, 3.0};
    ASSERT_TRUE(rmsDeviation(points, 0.0));
    EXPECT_DOUBLE_EQ(*rmsDeviation(points, 0.0), std::sqrt(10.0));
}

TEST(RmsDeviation, EqualPointsReadZero) {
    // The running average of equal points can differ from them in the last bit.
    const std::vector<double> points{0.1, 0.1, 0.1};
    const double average = (0.1 + 0.1 + 0.1) / 3;
    const auto deviation = rmsDeviation(points, average);
    ASSERT_TRUE(deviation);
    EXPECT_LT(*deviation, 5e-6);
    EXPECT_EQ(rmsDevReadout(*deviation, PowerUnit::Watt).text.toStdString(), " RmsDev:0.00mW ");
}

} // namespace

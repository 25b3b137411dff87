// SPDX-License-Identifier: MIT
// The spread of a run's recorded points around their average.
#include "rms_deviation.h"

#include <cmath>

std::optional<double> rmsDeviation(std::span<const double> points, double averPower) {
    if (points.size() <= 1) {
        return std::nullopt;
    }
    double sumOfSquares = 0.0;
    for (const double point : points) {
        const double difference = point - averPower;
        sumOfSquares += difference * difference;
    }
    return std::sqrt(sumOfSquares / static_cast<double>(points.size() - 1));
}

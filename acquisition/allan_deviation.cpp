// SPDX-License-Identifier: MIT
// The overlapping Allan deviation of a run's values.
#include "allan_deviation.h"

#include "percent.h"

#include <cmath>
#include <numeric>

std::vector<AllanPoint> allanDeviation(std::span<const double> values, double tau0Sec) {
    const auto count = static_cast<std::int64_t>(values.size());
    if (count < 3 || !(tau0Sec > 0.0) || !std::isfinite(tau0Sec)) {
        return {};
    }
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / count;
    if (mean == 0.0 || !std::isfinite(mean)) {
        return {};
    }
    // sums[i] is the sum of the first i values, each less the first value: a difference of two
    // averages over m points is a second difference of these sums, so each τ costs one pass.
    // Taking the first value off keeps the sums near the noise rather than growing with the
    // power, where they would lose the noise's digits; a constant run gives exactly 0.
    std::vector<double> sums(values.size() + 1, 0.0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        sums[i + 1] = sums[i] + (values[i] - values.front());
    }
    std::vector<AllanPoint> table;
    for (std::int64_t m = 1; count - 2 * m + 1 >= kMinAllanPairs; m *= 2) {
        const std::int64_t pairs = count - 2 * m + 1;
        double squares = 0.0;
        for (std::int64_t k = 0; k < pairs; ++k) {
            // m times the difference of the averages over [k + m, k + 2m) and [k, k + m).
            const double difference = sums[k + 2 * m] - 2.0 * sums[k + m] + sums[k];
            squares += difference * difference;
        }
        const auto points = static_cast<double>(m);
        const double variance = squares / (2.0 * static_cast<double>(pairs) * points * points);
        const double adev = std::sqrt(variance) / std::abs(mean);
        if (!std::isfinite(adev)) {
            return {};
        }
        table.push_back({tau0Sec * points, adev, adev * kPercent, pairs});
    }
    return table;
}

std::optional<double> allanTau0Sec(std::uint16_t intervalSec, std::span<const double> timesSec) {
    if (intervalSec != 0) {
        return static_cast<double>(intervalSec);
    }
    if (timesSec.size() < 2) {
        return std::nullopt;
    }
    const double spacing =
        (timesSec.back() - timesSec.front()) / static_cast<double>(timesSec.size() - 1);
    if (!(spacing > 0.0) || !std::isfinite(spacing)) {
        return std::nullopt;
    }
    return spacing;
}

// SPDX-License-Identifier: MIT
// How a run's values spread.
#include "value_histogram.h"

#include "run_statistics.h"

#include <algorithm>
#include <cmath>

int defaultHistogramBins(std::size_t count) {
    const double root = std::ceil(std::sqrt(static_cast<double>(count)));
    return static_cast<int>(std::clamp(root, 1.0, static_cast<double>(kMaxHistogramBins)));
}

std::optional<ValueHistogram> valueHistogram(std::span<const double> values, int bins) {
    if (values.empty()) {
        return std::nullopt;
    }
    RunStatistics statistics;
    for (const double value : values) {
        statistics.add(0.0, value);
    }
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    const double span = *highest - *lowest;
    ValueHistogram histogram;
    histogram.lowest = *lowest;
    histogram.mean = *statistics.mean();
    histogram.standardDeviation = statistics.standardDeviation();
    if (!std::isfinite(span) || !std::isfinite(histogram.mean)) {
        return std::nullopt;
    }
    const int binCount = std::max(bins, 1);
    histogram.binWidth = span / binCount;
    // Equal values, or a spread so small that a bin's width is no double: one bin holds all.
    if (!(histogram.binWidth > 0.0)) {
        histogram.binWidth = 0.0;
        histogram.counts.assign(1, static_cast<std::int64_t>(values.size()));
        return histogram;
    }
    histogram.counts.assign(static_cast<std::size_t>(binCount), 0);
    const double lastBin = binCount - 1;
    for (const double value : values) {
        // The largest value, and any a rounding puts past the last edge, count in the last bin.
        const double bin = std::min(std::floor((value - *lowest) / histogram.binWidth), lastBin);
        ++histogram.counts[static_cast<std::size_t>(bin)];
    }
    return histogram;
}

std::optional<ValueHistogram> valueHistogram(std::span<const double> values) {
    return valueHistogram(values, defaultHistogramBins(values.size()));
}

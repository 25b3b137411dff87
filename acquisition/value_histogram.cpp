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

namespace {

bool emptyCell(double value) {
    return std::isnan(value);
}

} // namespace

std::optional<ValueHistogram> valueHistogram(std::span<const double> values, int bins) {
    RunStatistics statistics;
    for (const double value : values) {
        if (!emptyCell(value)) {
            statistics.add(0.0, value);
        }
    }
    if (statistics.count() == 0) {
        return std::nullopt;
    }
    const double lowest = *statistics.min();
    const double span = *statistics.max() - lowest;
    ValueHistogram histogram;
    histogram.lowest = lowest;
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
        histogram.counts.assign(1, statistics.count());
        return histogram;
    }
    histogram.counts.assign(static_cast<std::size_t>(binCount), 0);
    const double lastBin = binCount - 1;
    for (const double value : values) {
        if (emptyCell(value)) {
            continue;
        }
        // The largest value, and any a rounding puts past the last edge, count in the last bin.
        const double bin = std::min(std::floor((value - lowest) / histogram.binWidth), lastBin);
        ++histogram.counts[static_cast<std::size_t>(bin)];
    }
    return histogram;
}

std::optional<ValueHistogram> valueHistogram(std::span<const double> values) {
    const auto emptyCells = std::count_if(values.begin(), values.end(), emptyCell);
    return valueHistogram(
        values, defaultHistogramBins(values.size() - static_cast<std::size_t>(emptyCells)));
}

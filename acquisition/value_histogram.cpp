// SPDX-License-Identifier: MIT
// How a run's values spread.
#include "value_histogram.h"

int defaultHistogramBins(std::size_t) {
    return 1;
}

std::optional<ValueHistogram> valueHistogram(std::span<const double>, int) {
    return std::nullopt;
}

std::optional<ValueHistogram> valueHistogram(std::span<const double> values) {
    return valueHistogram(values, defaultHistogramBins(values.size()));
}

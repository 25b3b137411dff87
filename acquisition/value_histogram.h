// SPDX-License-Identifier: MIT
// How a run's values spread: their counts in equal bins from the smallest to the largest, with
// the mean and standard deviation to mark ±1σ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct ValueHistogram {
    // The first bin's lower edge: the smallest value.
    double lowest = 0.0;
    // Each bin's width; 0 when every value is the same, all in one bin.
    double binWidth = 0.0;
    // The values in each bin; the largest value counts in the last.
    std::vector<std::int64_t> counts;
    double mean = 0.0;
    // The sample standard deviation (N − 1); nothing below two values.
    std::optional<double> standardDeviation;
};

inline constexpr int kMaxHistogramBins = 100;

// √N rounded up, at most kMaxHistogramBins: enough bins to show the shape of a few points, and
// no more than a tab can draw for a million.
int defaultHistogramBins(std::size_t count);

// Empty cells (NaN) are left out. Nothing without values, or when they span more than a double
// holds. `bins` below 1 counts as 1.
std::optional<ValueHistogram> valueHistogram(std::span<const double> values, int bins);
std::optional<ValueHistogram> valueHistogram(std::span<const double> values);

// SPDX-License-Identifier: MIT
// The figures a laser's stability is judged by, kept up to date point by point in constant time:
// running sums and Welford's updates, never a pass over the points.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

class RunStatistics {
public:
    void add(double elapsedSec, double power);

    std::int64_t count() const { return m_count; }
    // Nothing while there is no point.
    std::optional<double> mean() const;
    std::optional<double> min() const;
    std::optional<double> max() const;
    // The sample standard deviation (N − 1); nothing below two points.
    std::optional<double> standardDeviation() const;
    // Relative figures, in percent of the mean; nothing below two points or with a mean of 0.
    std::optional<double> rmsStabilityPct() const;
    std::optional<double> peakToPeakPct() const;
    // The least-squares slope of power over elapsed hours; nothing without two distinct times.
    std::optional<double> driftPctPerHour() const;

private:
    std::optional<double> percentOfMean(double value) const;

    std::int64_t m_count = 0;
    double m_meanPower = 0.0;
    double m_meanSec = 0.0;
    // Sums of squared deviations from the running means, and of their products.
    double m_powerSquares = 0.0;
    double m_secSquares = 0.0;
    double m_coDeviations = 0.0;
    double m_min = 0.0;
    double m_max = 0.0;
};

// The figures of a channel's cells at their rows' times (one per cell), the empty cells (NaN)
// left out.
RunStatistics statisticsOfCells(std::span<const double> cells, std::span<const double> timesSec);

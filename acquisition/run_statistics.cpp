// SPDX-License-Identifier: MIT
#include "run_statistics.h"

#include "percent.h"

#include <algorithm>
#include <cmath>

namespace {

// Gathers a run's times and powers into running means, sums of deviations and extremes, from which
// the figures are worked out on request. add is the one place that changes this state; the getters
// only read it, so they may be asked between points. The relative figures share percentOfMean,
// which withholds a result when there is no usable mean.
constexpr double kSecondsInAnHour = 3600.0;

} // namespace

void RunStatistics::add(double elapsedSec, double power) {
    ++m_count;
    const auto n = static_cast<double>(m_count);
    // Both deviations must be taken before the means move, as the sums below need the old and the
    // new mean.
    const double secFromMean = elapsedSec - m_meanSec;
    const double powerFromMean = power - m_meanPower;
    m_meanSec += secFromMean / n;
    m_meanPower += powerFromMean / n;
    // Welford's updates: each deviation from the old mean times the one from the new mean.
    m_powerSquares += powerFromMean * (power - m_meanPower);
    m_secSquares += secFromMean * (elapsedSec - m_meanSec);
    m_coDeviations += secFromMean * (power - m_meanPower);
    // The first point replaces the initial 0, which would otherwise stay the minimum of
    // all-positive powers.
    m_min = m_count == 1 ? power : std::min(m_min, power);
    m_max = m_count == 1 ? power : std::max(m_max, power);
}

std::optional<double> RunStatistics::mean() const {
    return m_count > 0 ? std::optional(m_meanPower) : std::nullopt;
}

std::optional<double> RunStatistics::min() const {
    return m_count > 0 ? std::optional(m_min) : std::nullopt;
}

std::optional<double> RunStatistics::max() const {
    return m_count > 0 ? std::optional(m_max) : std::nullopt;
}

std::optional<double> RunStatistics::standardDeviation() const {
    if (m_count < 2) {
        return std::nullopt;
    }
    return std::sqrt(m_powerSquares / static_cast<double>(m_count - 1));
}

std::optional<double> RunStatistics::rmsStabilityPct() const {
    const std::optional<double> deviation = standardDeviation();
    return deviation ? percentOfMean(*deviation) : std::nullopt;
}

std::optional<double> RunStatistics::peakToPeakPct() const {
    return m_count >= 2 ? percentOfMean(m_max - m_min) : std::nullopt;
}

std::optional<double> RunStatistics::driftPctPerHour() const {
    // Points that all share one time leave the sum of squares at 0, and the slope would divide by
    // it.
    if (m_count < 2 || m_secSquares <= 0.0) {
        return std::nullopt;
    }
    // The slope is per second until scaled. Powers 10 at 0 s and 11 at 3600 s give 1800 / 6480000
    // × 3600 = 1 per hour, about 9.52 % of the mean 10.5.
    return percentOfMean(m_coDeviations / m_secSquares * kSecondsInAnHour);
}

std::optional<double> RunStatistics::percentOfMean(double value) const {
    if (m_count < 2 || m_meanPower == 0.0) {
        return std::nullopt;
    }
    return kPercent * value / m_meanPower;
}

RunStatistics statisticsOfCells(std::span<const double> cells, std::span<const double> timesSec) {
    RunStatistics statistics;
    for (std::size_t i = 0; i < std::min(cells.size(), timesSec.size()); ++i) {
        // A single NaN would turn the means and sums into NaN for good.
        if (!std::isnan(cells[i])) {
            statistics.add(timesSec[i], cells[i]);
        }
    }
    return statistics;
}

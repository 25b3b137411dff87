// SPDX-License-Identifier: MIT
// The newest reading of each meter of a bench, and the ratio of two of them from those, as the
// live readouts show it between the points of a run and when no run is under way.
#pragma once

#include "power_ratio.h"
#include "run_channels.h"

#include <cstddef>
#include <optional>
#include <vector>

class BenchReadings {
public:
    explicit BenchReadings(std::size_t meters = 1) : m_newest(meters) {}

    std::size_t meterCount() const { return m_newest.size(); }
    // A meter added at the end of the bench, with no reading yet.
    void addMeter();
    // The meter at `meter` taken off the bench: those after it move up one place, and a ratio
    // that named it is given up.
    void removeMeter(std::size_t meter);

    // Nothing is no ratio; a ratio naming a meter the bench does not have, or one meter twice, is
    // none either.
    void setRatio(std::optional<RatioMeters> ratio);
    const std::optional<RatioMeters>& ratio() const { return m_ratio; }
    // Whose readings give the ratio a new number.
    bool inRatio(std::size_t meter) const;

    void take(std::size_t meter, const TimedPower& reading);
    // The meter is lost: its last reading stands for nothing now.
    void forget(std::size_t meter);
    // Nothing before the meter's first reading, or since it was lost.
    const std::optional<TimedPower>& newest(std::size_t meter) const { return m_newest[meter]; }

    // The ratio from the newest readings of its two meters: nothing without a ratio, without a
    // reading of each, or where powerRatio gives nothing.
    std::optional<double> ratioFraction() const;

private:
    std::vector<std::optional<TimedPower>> m_newest;
    std::optional<RatioMeters> m_ratio;
};

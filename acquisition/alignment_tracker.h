// SPDX-License-Identifier: MIT
// The figures an operator tunes a laser to its maximum by: the present power averaged over the
// newest readings, the peak of it held since the last reset, and the present power as a
// percentage of that peak. Each reading costs the same however many readings are averaged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

class AlignmentTracker {
public:
    // The most readings the present power can be averaged over.
    static constexpr int kMaxSmoothing = 100;

    // Readings averaged for the present power: 1 shows each reading as it is. Outside 1 to
    // kMaxSmoothing it is held at the nearer end. The readings already taken count at once.
    void setSmoothing(int readings);
    int smoothing() const { return m_smoothing; }

    void add(double reading);
    // Forgets the readings, keeping the peak: after a lost meter the average starts afresh.
    void clearReadings();
    // The peak starts again from the present power.
    void resetPeak();
    // Forgets everything, as for a meter that reports in another unit.
    void clear();

    // Nothing until a reading has come.
    std::optional<double> present() const { return m_present; }
    // The highest present power since the last reset; nothing until a reading has come.
    std::optional<double> peak() const { return m_peak; }
    // Nothing without a present power or while the peak is not above 0, where a share of it
    // means nothing.
    std::optional<double> percentOfPeak() const;

private:
    // The sum of the newest min(smoothing, taken) readings with its rounding error carried
    // alongside (Neumaier), so adding and taking away values for ever does not drift.
    void addToSum(double value);
    void updatePresent();

    std::array<double, kMaxSmoothing> m_ring{};
    // Readings taken since the last clear; the newest is at (m_taken - 1) % kMaxSmoothing.
    std::int64_t m_taken = 0;
    int m_smoothing = 1;
    double m_sum = 0.0;
    double m_sumError = 0.0;
    std::optional<double> m_present;
    std::optional<double> m_peak;
};

// SPDX-License-Identifier: MIT
#include "alignment_tracker.h"

#include "percent.h"

#include <algorithm>
#include <cmath>

// Keeps a running average over a ring of readings, together with its peak. A new reading or a
// change of smoothing updates the compensated sum first, then updatePresent derives the average
// from it and lifts the peak, so a change of smoothing alone can raise the peak. The ring holds up
// to 100 readings whatever the smoothing, which lets a wider average reach back at once.
void AlignmentTracker::setSmoothing(int readings) {
    m_smoothing = std::clamp(readings, 1, kMaxSmoothing);
    // Once per change, not per reading: the sum over the new number of newest readings.
    m_sum = 0.0;
    m_sumError = 0.0;
    const std::int64_t counted = std::min<std::int64_t>(m_taken, m_smoothing);
    for (std::int64_t i = m_taken - counted; i < m_taken; ++i) {
        addToSum(m_ring[static_cast<std::size_t>(i % kMaxSmoothing)]);
    }
    updatePresent();
}

void AlignmentTracker::add(double reading) {
    // The leaving reading is taken off before the new one is stored, since at a smoothing of 100
    // both use the same slot. With a smoothing of 3 and five readings taken, slot 2 leaves and
    // slot 5 is filled.
    if (m_taken >= m_smoothing) {
        addToSum(-m_ring[static_cast<std::size_t>((m_taken - m_smoothing) % kMaxSmoothing)]);
    }
    m_ring[static_cast<std::size_t>(m_taken % kMaxSmoothing)] = reading;
    ++m_taken;
    addToSum(reading);
    updatePresent();
}

void AlignmentTracker::clearReadings() {
    m_taken = 0;
    m_sum = 0.0;
    m_sumError = 0.0;
    m_present.reset();
}

void AlignmentTracker::resetPeak() {
    m_peak = m_present;
}

void AlignmentTracker::clear() {
    clearReadings();
    m_peak.reset();
}

std::optional<double> AlignmentTracker::percentOfPeak() const {
    if (!m_present || !m_peak || *m_peak <= 0.0) {
        return std::nullopt;
    }
    return kPercent * *m_present / *m_peak;
}

void AlignmentTracker::addToSum(double value) {
    const double sum = m_sum + value;
    // The smaller operand is the one that loses digits, so they are recovered from it: adding 1 to
    // 1e16 leaves the sum at 1e16 and puts 1 into the error.
    m_sumError +=
        std::abs(m_sum) >= std::abs(value) ? (m_sum - sum) + value : (value - sum) + m_sum;
    m_sum = sum;
}

void AlignmentTracker::updatePresent() {
    if (m_taken == 0) {
        m_present.reset();
        return;
    }
    const std::int64_t counted = std::min<std::int64_t>(m_taken, m_smoothing);
    m_present = (m_sum + m_sumError) / static_cast<double>(counted);
    m_peak = m_peak ? std::max(*m_peak, *m_present) : *m_present;
}

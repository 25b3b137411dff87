// SPDX-License-Identifier: MIT
#include "bench_readings.h"

// Holds one slot per meter and an optional pair of indices into those slots. setRatio admits only
// two different meters within range, and removeMeter keeps the pair in step with the slots, so
// ratioFraction can index them without a range check of its own. Appending a meter leaves the
// existing indices valid.
void BenchReadings::addMeter() {
    m_newest.emplace_back();
}

void BenchReadings::removeMeter(std::size_t meter) {
    if (meter >= m_newest.size()) {
        return;
    }
    if (inRatio(meter)) {
        m_ratio.reset();
    } else if (m_ratio) {
        // Indices past the removed place drop by one, as the readings do: removing meter 2 turns a
        // ratio of 3 over 1 into 2 over 1.
        m_ratio->numerator -= m_ratio->numerator > meter ? 1 : 0;
        m_ratio->denominator -= m_ratio->denominator > meter ? 1 : 0;
    }
    m_newest.erase(m_newest.begin() + static_cast<std::ptrdiff_t>(meter));
}

void BenchReadings::setRatio(std::optional<RatioMeters> ratio) {
    const bool valid = ratio && ratio->numerator != ratio->denominator &&
                       ratio->numerator < m_newest.size() && ratio->denominator < m_newest.size();
    m_ratio = valid ? ratio : std::nullopt;
}

bool BenchReadings::inRatio(std::size_t meter) const {
    return m_ratio && (m_ratio->numerator == meter || m_ratio->denominator == meter);
}

void BenchReadings::take(std::size_t meter, const TimedPower& reading) {
    if (meter < m_newest.size()) {
        m_newest[meter] = reading;
    }
}

void BenchReadings::forget(std::size_t meter) {
    if (meter < m_newest.size()) {
        m_newest[meter].reset();
    }
}

std::optional<double> BenchReadings::ratioFraction() const {
    if (!m_ratio || !m_newest[m_ratio->numerator] || !m_newest[m_ratio->denominator]) {
        return std::nullopt;
    }
    return powerRatio(*m_newest[m_ratio->numerator], *m_newest[m_ratio->denominator]);
}

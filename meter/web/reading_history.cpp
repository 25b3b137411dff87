// SPDX-License-Identifier: MIT
// Keeping the last readings and writing them as one message for a page that joins.
#include "reading_history.h"

#include "json_line.h"

#include <vector>

void ReadingHistory::add(const ReadingEvent& reading, PowerUnit unit) {
    if (m_unit != unit) {
        m_readings.clear();
        m_unit = unit;
    }
    m_readings.push_back(reading);
    if (m_readings.size() > m_maxReadings) {
        m_readings.pop_front();
    }
    forgetBefore(m_clock.wallTimeMs() - kSpan.count());
}

std::optional<QByteArray> ReadingHistory::message(PowerUnit unit) {
    forgetBefore(m_clock.wallTimeMs() - kSpan.count());
    if (m_unit != unit || m_readings.empty()) {
        return std::nullopt;
    }
    std::vector<double> rows;
    rows.reserve(2 * m_readings.size());
    for (const ReadingEvent& reading : m_readings) {
        rows.push_back(reading.power);
        // Exact: a double holds every millisecond for the next 285,000 years.
        rows.push_back(static_cast<double>(reading.clockMs));
    }
    return JsonLine("event", "history")
        .text("unit", unitSymbol(unit))
        .numberRows("readings", rows, 2)
        .line()
        .chopped(1);
}

void ReadingHistory::forgetBefore(std::int64_t oldestMs) {
    while (!m_readings.empty() && m_readings.front().clockMs < oldestMs) {
        m_readings.pop_front();
    }
}

// SPDX-License-Identifier: MIT
// The last ten minutes of a meter's readings, kept by the web server so that a page opened now
// draws them at once, even while the meter is lost.
#pragma once

#include "clock.h"
#include "meter_events.h"

#include <QByteArray>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

class ReadingHistory {
public:
    static constexpr std::chrono::milliseconds kSpan = std::chrono::minutes(10);
    // Ten minutes of a meter read every 50 ms: far more than the meter's pace allows, and a
    // bound on the memory whatever pace the readings come at.
    static constexpr std::size_t kMaxReadings = 12000;

    explicit ReadingHistory(const Clock& clock, std::size_t maxReadings = kMaxReadings)
        : m_clock(clock), m_maxReadings(maxReadings) {}

    // A reading in the meter's unit; readings in another unit before it are forgotten, as they
    // do not belong on the same chart.
    void add(const ReadingEvent& reading, PowerUnit unit);
    // The feed's `history` message: the readings taken in the last kSpan by the clock, oldest
    // first, while the meter's unit is still `unit`; nothing when there are none.
    std::optional<QByteArray> message(PowerUnit unit);

private:
    void forgetBefore(std::int64_t oldestMs);

    const Clock& m_clock;
    std::size_t m_maxReadings;
    std::optional<PowerUnit> m_unit;
    std::deque<ReadingEvent> m_readings;
};

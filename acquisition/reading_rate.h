// SPDX-License-Identifier: MIT
// How many readings the polling cycle accepts in a given time, for runs that record every reading.
#pragma once

#include "polling_pace.h"

#include <chrono>
#include <cstdint>

// Both conversions truncate toward zero.
inline constexpr std::int64_t pointsInSecondsAtEveryReading(std::int64_t seconds) {
    return std::chrono::seconds(seconds) / kReadingPeriod;
}
inline constexpr std::int64_t secondsOfPointsAtEveryReading(std::int64_t points) {
    return std::chrono::duration_cast<std::chrono::seconds>(points * kReadingPeriod).count();
}

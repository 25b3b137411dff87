// SPDX-License-Identifier: MIT
// How many readings the polling cycle accepts in a second, for runs that record every reading.
#pragma once

#include <cstdint>

// One query tick and one reading tick of 200 ms each: a reading every 400 ms, five in two
// seconds. Both conversions truncate toward zero.
inline constexpr std::int64_t pointsInSecondsAtEveryReading(std::int64_t seconds) {
    return seconds * 5 / 2;
}
inline constexpr std::int64_t secondsOfPointsAtEveryReading(std::int64_t points) {
    return points * 2 / 5;
}

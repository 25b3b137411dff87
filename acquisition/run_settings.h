// SPDX-License-Identifier: MIT
// The rules that keep a run's interval, total time and total points consistent and in bounds.
#pragma once

#include <cstdint>
#include <optional>

// A run never holds more points than this, so its buffer stays allocatable and every product
// of interval and points stays within signed 32 bits.
inline constexpr std::int32_t kMaxPoints = 10'000'000;
inline constexpr std::int32_t kMaxIntervalSec = 65535;
inline constexpr std::int32_t kMaxTimeValue = 10000;

// The entries of the unit list, by index; any other index (-1: nothing selected) keeps the
// total seconds as they were.
enum TimeUnitIndex : int { kSecondsUnit = 0, kMinutesUnit = 1, kHoursUnit = 2 };

// An interval entry of 0 to 65535 seconds; 0 records every accepted reading.
std::optional<std::uint16_t> intervalFromEntry(std::int64_t entry);
// A total-time entry of 0 to 10000, whatever the unit.
std::optional<std::int32_t> timeValueFromEntry(std::int64_t entry);
// A points entry of 0 to kMaxPoints whose run, interval × points seconds, fits signed 32 bits.
std::optional<std::int32_t> totalPointsFromEntry(std::int64_t entry, std::uint16_t intervalSec);

// The time in seconds by the unit index; another index gives currentTotalSeconds back. Nothing
// when the product leaves signed 32 bits.
std::optional<std::int32_t> totalSecondsFromTime(std::int32_t timeValue, int unitIndex,
                                                 std::int32_t currentTotalSeconds);
// seconds / interval, or 2.5 points a second for interval 0; nothing when the run would be
// negative or hold more than kMaxPoints points, and the change that asked for it is refused.
std::optional<std::int32_t> totalPointsFromSeconds(std::int32_t totalSeconds,
                                                   std::uint16_t intervalSec);
// interval × points, or 2 seconds for 5 points for interval 0, for points accepted by
// totalPointsFromEntry.
std::int32_t totalSecondsFromPoints(std::int32_t totalPoints, std::uint16_t intervalSec);

struct TimeInUnit {
    std::int32_t timeValue = 0;
    int unitIndex = kSecondsUnit;
};
// The unit that suits a run of totalSeconds: hours from 36000 s, minutes from 600 s, else
// seconds, the value rounded half up (5430 s is 91 minutes, 37800 s is 11 hours).
TimeInUnit timeInUnitFromSeconds(std::int32_t totalSeconds);

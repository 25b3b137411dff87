// SPDX-License-Identifier: MIT
// The time a run still needs, as a whole number and its unit, and how the window and the command
// line name the unit.
#pragma once

#include <cstdint>
#include <string_view>

enum class TimeUnit : std::uint8_t { Seconds, Minutes, Hours };

struct TimeLeft {
    std::int64_t amount = 0;
    TimeUnit unit = TimeUnit::Seconds;
};

// interval × points left, or 2 seconds for 5 points with interval 0, in hours from 3600 s, in
// minutes from 60 s, else in seconds; truncated. A run without an end counts below zero.
TimeLeft timeLeft(std::int32_t pointsLeft, std::uint16_t intervalSec);

// The window's label beside a time: "Snd ", "Min " or "Hrs ".
std::string_view timeUnitLabel(TimeUnit unit);
// The label shown at Start beside the total time: by the unit list's index, "Hrs " for any
// index but seconds and minutes.
std::string_view timeUnitLabel(int unitIndex);
// The unit's symbol, as the command line says a time: "s", "min" or "h".
const char* timeUnitSymbol(TimeUnit unit);

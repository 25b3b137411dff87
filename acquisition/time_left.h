// SPDX-License-Identifier: MIT
// The time a run still needs, as a whole number with its unit label.
#pragma once

#include <cstdint>
#include <string_view>

struct TimeLeft {
    std::int64_t amount = 0;
    std::string_view unitLabel; // "Hrs ", "Min " or "Snd "
};

// interval × points left, or 2 seconds for 5 points with interval 0, in hours from 3600 s, in
// minutes from 60 s, else in seconds; truncated. A run without an end counts below zero.
TimeLeft timeLeft(std::int32_t pointsLeft, std::uint16_t intervalSec);

// The label shown at Start beside the total time: by the unit list's index, "Hrs " for any
// index but seconds and minutes.
std::string_view timeUnitLabel(int unitIndex);

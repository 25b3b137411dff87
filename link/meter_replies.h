// SPDX-License-Identifier: MIT
// Reading the meter's five replies: fixed positions, a default for no number, a fallback range.
#pragma once

#include "power_unit.h"

#include <optional>
#include <string_view>

// Replies are the bytes of one read up to the first NUL, at most 13 of them.

// The unit byte: "0", "1", "6", anything below "1" and every byte from 0x80 up mean mW.
PowerUnit statusReplyUnit(std::string_view reply);
// The " %lf" scan; nothing when the reply holds no number, and the caller keeps its reading.
std::optional<double> scanPowerReply(std::string_view reply);
// Characters 6 to 10; a reply shorter than 10 keeps currentCala, a value outside [0, 10) is 1.0.
double parseCalaReply(std::string_view reply, double currentCala);
// Characters 6 to the end; shorter than 7, or outside (-10, 10), gives 0.0.
double parseCalbReply(std::string_view reply);
// Characters 8 to the end; shorter than 12, or outside (-10, 10), gives 0.0.
double parseOffsetReply(std::string_view reply);

// SPDX-License-Identifier: MIT
// One meter's power over another's, as a bench judges coupling into a fibre, an amplifier's gain
// or a window's transmission: both powers in watts first, so that 5 mW over 0.010 W is 50 %.
#pragma once

#include "power_unit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A reading as a ratio takes it: its power in its meter's unit, and when its meter took it
// (milliseconds since the epoch).
struct TimedPower {
    double power = 0.0;
    PowerUnit unit = PowerUnit::Milliwatt;
    std::int64_t clockMs = 0;
};

// The two readings of a ratio belong together when their meters took them at most this far
// apart: two periods of a meter read five times a second and a margin for a late reply. A
// denominator read longer ago is stale, and the ratio is no number rather than a mix of moments.
inline constexpr std::int64_t kRatioFreshnessMs = 1000;

// The numerator over the denominator as a fraction; nothing when the denominator is 0 or less, or
// either power is not a finite number, so that no file or readout ever shows inf or NaN.
std::optional<double> powerRatio(double numerator, PowerUnit numeratorUnit, double denominator,
                                 PowerUnit denominatorUnit);
// The same for two readings, and nothing when they were taken too far apart.
std::optional<double> powerRatio(const TimedPower& numerator, const TimedPower& denominator);

// The fraction in percent, and in decibels (nothing for a fraction of 0 or less, which a
// numerator at or below its zero gives).
double ratioPercent(double fraction);
std::optional<double> ratioDecibels(double fraction);

// Which meter over which, by the names of their ports ("COM3" over "COM1").
struct RatioChoice {
    std::string numerator;
    std::string denominator;
    bool operator==(const RatioChoice&) const = default;
};

// "COM3/COM1", as the ratio is named on the command line and in a jsonl line.
std::string ratioName(const RatioChoice& choice);
// "COM3/COM1" read back: nothing unless it is two names, neither empty, around one '/'. Ports are
// named as this program numbers them, so a device path has no place here.
std::optional<RatioChoice> parseRatioName(std::string_view text);

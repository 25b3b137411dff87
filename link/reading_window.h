// SPDX-License-Identifier: MIT
// The powers a meter may report. Anything outside (or NaN) means the line carries no meter.
#pragma once

inline constexpr double kLowestValidReading = -100.0;
inline constexpr double kHighestValidReading = 9999.0;

inline bool isValidReading(double power) {
    return power >= kLowestValidReading && power <= kHighestValidReading;
}

// Beyond every valid reading on either side, so that a run's first point becomes both its
// maximum and its minimum.
inline constexpr double kBelowEveryReading = -1000.0;
inline constexpr double kAboveEveryReading = 10000.0;
static_assert(kBelowEveryReading < kLowestValidReading);
static_assert(kAboveEveryReading > kHighestValidReading);

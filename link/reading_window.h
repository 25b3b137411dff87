// SPDX-License-Identifier: MIT
// The powers a meter may report. Anything outside (or NaN) means the line carries no meter.
#pragma once

inline constexpr double kLowestValidReading = -100.0;
inline constexpr double kHighestValidReading = 9999.0;

inline bool isValidReading(double power) {
    return power >= kLowestValidReading && power <= kHighestValidReading;
}

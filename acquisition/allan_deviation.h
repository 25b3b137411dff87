// SPDX-License-Identifier: MIT
// The overlapping Allan deviation of a run's values relative to their mean, over averaging times
// doubling from the points' spacing: how much the power wanders on each time scale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct AllanPoint {
    // The averaging time τ = m × τ0.
    double tauSec = 0.0;
    // The deviation as a fraction of the mean's magnitude, and the same in percent.
    double adev = 0.0;
    double adevPct = 0.0;
    // The overlapping differences of adjacent averages it rests on, N − 2m + 1.
    std::int64_t pairs = 0;
};

// An averaging time is given while at least this many differences remain: three points give
// the first one.
inline constexpr std::int64_t kMinAllanPairs = 2;

// For m = 1, 2, 4, 8, ... while N − 2m + 1 ≥ kMinAllanPairs. The values are taken as evenly
// spaced by τ0: points an outage left out are not filled in. Empty for fewer than three values,
// a mean of 0, a τ0 that is not positive, or values beyond what doubles can sum; never NaN.
std::vector<AllanPoint> allanDeviation(std::span<const double> values, double tau0Sec);

// τ0 of a run: its interval, or at interval 0 the points' mean spacing from their times,
// (last − first) / (N − 1), which the caller should say it is. Nothing when that cannot be had
// (fewer than two points, or no time between the first and the last).
std::optional<double> allanTau0Sec(std::uint16_t intervalSec, std::span<const double> timesSec);

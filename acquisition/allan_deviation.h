// SPDX-License-Identifier: MIT
// The overlapping Allan deviation of a run's values, over averaging times doubling from the
// points' spacing: how much the power wanders on each time scale. A run at an interval is a grid
// of points with holes where points were missed; no average spans a hole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct AllanPoint {
    // The averaging time τ = m × τ0.
    double tauSec = 0.0;
    // The deviation in the values' own unit, and in percent of the mean's magnitude.
    double adev = 0.0;
    double adevPct = 0.0;
    // The overlapping differences of adjacent averages it rests on: N − 2m + 1 without holes.
    std::int64_t pairs = 0;
};

// An averaging time is given while at least this many differences remain: three points give
// the first one.
inline constexpr std::int64_t kMinAllanPairs = 2;

// For m = 1, 2, 4, 8, ... while at least kMinAllanPairs differences remain. `places` puts each
// value on the run's grid (k for the point due k intervals in), or is empty when every value
// follows the one before. An average over m places of which one holds no value is left out, and
// so is every difference that would use one. Empty for fewer than three values, a mean of 0, a
// τ0 that is not positive, or values beyond what doubles can sum; never NaN.
std::vector<AllanPoint> allanDeviation(std::span<const double> values, double tau0Sec,
                                       std::span<const std::int64_t> places = {});

// τ0 of a run: its interval, or at interval 0 the points' mean spacing from their times,
// (last − first) / (N − 1), which the caller should say it is. Nothing when that cannot be had
// (fewer than two points, or no time between the first and the last).
std::optional<double> allanTau0Sec(std::uint16_t intervalSec, std::span<const double> timesSec);

struct RunAllanDeviation {
    std::optional<double> tau0Sec;
    std::vector<AllanPoint> table;
};

// A channel's Allan deviation, as the statistics window and analyse both give it: τ0 by
// allanTau0Sec over its rows' times, and at an interval each cell placed on the grid by its row's
// running time, so that the rows a run missed leave holes. At interval 0 every row is a point: no
// grid. An empty cell (NaN) is a hole too, at an interval and at interval 0 alike.
RunAllanDeviation runAllanDeviation(std::span<const double> values,
                                    std::span<const double> timesSec, std::uint16_t intervalSec);

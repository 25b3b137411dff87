// SPDX-License-Identifier: MIT
// The overlapping Allan deviation of a run's values.
#include "allan_deviation.h"

#include "percent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// breaks[i] counts the values up to i that do not sit right after the one before on the grid:
// values i and j > i lie on adjacent places, with no hole between, when breaks[i] == breaks[j].
std::vector<std::int64_t> gridBreaks(std::span<const std::int64_t> places, std::size_t count) {
    std::vector<std::int64_t> breaks(count, 0);
    for (std::size_t i = 1; i < count; ++i) {
        // Unsigned, so that places however far apart never overflow.
        const bool adjacent =
            places.empty() ||
            static_cast<std::uint64_t>(places[i]) - static_cast<std::uint64_t>(places[i - 1]) == 1;
        breaks[i] = breaks[i - 1] + (adjacent ? 0 : 1);
    }
    return breaks;
}

// Row k is due k intervals into the run and keeps that time. A time past any run's (or no number)
// is given a place of its own, next to none.
std::int64_t placeOnGrid(double timeSec, std::uint16_t intervalSec) {
    constexpr double kFarthestPlace = 0x1p62;
    const double place = std::round(timeSec / intervalSec);
    return std::abs(place) < kFarthestPlace ? static_cast<std::int64_t>(place)
                                            : std::numeric_limits<std::int64_t>::min();
}

} // namespace

std::vector<AllanPoint> allanDeviation(std::span<const double> values, double tau0Sec,
                                       std::span<const std::int64_t> places) {
    const auto count = static_cast<std::int64_t>(values.size());
    if (count < 3 || !(tau0Sec > 0.0) || !std::isfinite(tau0Sec) ||
        (!places.empty() && places.size() != values.size())) {
        return {};
    }
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / count;
    if (mean == 0.0 || !std::isfinite(mean)) {
        return {};
    }
    // sums[i] is the sum of the first i values, each less the first value: a difference of two
    // averages over m points is a second difference of these sums, so each τ costs one pass.
    // Taking the first value off keeps the sums near the noise rather than growing with the
    // power, where they would lose the noise's digits; a constant run gives exactly 0.
    std::vector<double> sums(values.size() + 1, 0.0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        sums[i + 1] = sums[i] + (values[i] - values.front());
    }
    const std::vector<std::int64_t> breaks = gridBreaks(places, values.size());
    std::vector<AllanPoint> table;
    for (std::int64_t m = 1; count - 2 * m + 1 >= kMinAllanPairs; m *= 2) {
        std::int64_t pairs = 0;
        double squares = 0.0;
        for (std::int64_t k = 0; k + 2 * m <= count; ++k) {
            if (breaks[k] != breaks[k + 2 * m - 1]) {
                continue;
            }
            // m times the difference of the averages over [k + m, k + 2m) and [k, k + m).
            const double difference = sums[k + 2 * m] - 2.0 * sums[k + m] + sums[k];
            squares += difference * difference;
            ++pairs;
        }
        // A longer average spans every hole a shorter one did: no later τ has more differences.
        if (pairs < kMinAllanPairs) {
            break;
        }
        const auto points = static_cast<double>(m);
        const double variance = squares / (2.0 * static_cast<double>(pairs) * points * points);
        const double adev = std::sqrt(variance);
        const double adevPct = adev / std::abs(mean) * kPercent;
        if (!std::isfinite(adevPct)) {
            return {};
        }
        table.push_back({tau0Sec * points, adev, adevPct, pairs});
    }
    return table;
}

std::optional<double> allanTau0Sec(std::uint16_t intervalSec, std::span<const double> timesSec) {
    if (intervalSec != 0) {
        return static_cast<double>(intervalSec);
    }
    if (timesSec.size() < 2) {
        return std::nullopt;
    }
    const double spacing =
        (timesSec.back() - timesSec.front()) / static_cast<double>(timesSec.size() - 1);
    if (!(spacing > 0.0) || !std::isfinite(spacing)) {
        return std::nullopt;
    }
    return spacing;
}

RunAllanDeviation runAllanDeviation(std::span<const double> values,
                                    std::span<const double> timesSec, std::uint16_t intervalSec) {
    RunAllanDeviation run{allanTau0Sec(intervalSec, timesSec), {}};
    if (!run.tau0Sec) {
        return run;
    }
    const bool onGrid = intervalSec != 0;
    if (onGrid) {
        values = values.first(std::min(values.size(), timesSec.size()));
    }
    const bool anyEmpty =
        std::any_of(values.begin(), values.end(), [](double value) { return std::isnan(value); });
    if (!onGrid && !anyEmpty) {
        run.table = allanDeviation(values, *run.tau0Sec);
        return run;
    }
    // An empty cell is a hole, as a row never recorded is: its row keeps its place and holds no
    // value. At interval 0 a row's place is its number.
    std::vector<double> present;
    std::vector<std::int64_t> places;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i])) {
            continue;
        }
        if (anyEmpty) {
            present.push_back(values[i]);
        }
        places.push_back(onGrid ? placeOnGrid(timesSec[i], intervalSec)
                                : static_cast<std::int64_t>(i));
    }
    run.table =
        allanDeviation(anyEmpty ? std::span<const double>(present) : values, *run.tau0Sec, places);
    return run;
}

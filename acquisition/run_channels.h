// SPDX-License-Identifier: MIT
// The columns of a run on a bench of meters: each meter's powers in its unit, in bench order, and
// the ratio of two of them when one is chosen.
#pragma once

#include "power_ratio.h"
#include "power_unit.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The most meters one bench holds: traces, readouts and columns the operator can still tell apart.
inline constexpr std::size_t kMaxBenchMeters = 8;

// The most channels a run has: each meter's and the ratio's.
inline constexpr std::size_t kMaxRunChannels = kMaxBenchMeters + 1;

// A meter of the bench, named by its port as this program numbers it ("COM3").
struct BenchMeter {
    std::string port;
    PowerUnit unit = PowerUnit::Milliwatt;
    bool operator==(const BenchMeter&) const = default;
};

// The meters of a ratio, by their place on the bench.
struct RatioMeters {
    std::size_t numerator = 0;
    std::size_t denominator = 0;
    bool operator==(const RatioMeters&) const = default;
};

struct RunChannels {
    // None is the one meter of a run that need not name it: a run as it was before benches.
    std::vector<BenchMeter> meters{};
    std::optional<RatioChoice> ratio{};

    std::size_t meterCount() const { return meters.empty() ? 1 : meters.size(); }
    // The meters' channels first, then the ratio's.
    std::size_t count() const { return meterCount() + (ratio ? 1 : 0); }
    std::optional<std::size_t> ratioChannel() const;
    bool operator==(const RunChannels&) const = default;
};

// Nothing without a ratio, or when it does not name two different meters of the bench.
std::optional<RatioMeters> ratioMeters(const RunChannels& channels);
// No more than kMaxBenchMeters meters, every named port differs from the others, and a ratio
// names two different meters of them.
bool channelsValid(const RunChannels& channels);

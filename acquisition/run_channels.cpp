// SPDX-License-Identifier: MIT
#include "run_channels.h"

#include <algorithm>

namespace {

// Turns the ports that name a ratio's meters into places on the bench, and checks that a run's
// channels fit together. Both tasks rest on one search, which yields the first meter with a given
// port. Nothing is stored here, so each call searches the bench anew.
std::optional<std::size_t> meterNamed(const std::vector<BenchMeter>& meters,
                                      const std::string& port) {
    const auto found = std::find_if(meters.begin(), meters.end(),
                                    [&](const BenchMeter& meter) { return meter.port == port; });
    if (found == meters.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - meters.begin());
}

} // namespace

// The meters take the channels from 0, so the ratio's index equals their count: 3 after three
// meters, 1 when none is named.
std::optional<std::size_t> RunChannels::ratioChannel() const {
    return ratio ? std::optional(meterCount()) : std::nullopt;
}

std::optional<RatioMeters> ratioMeters(const RunChannels& channels) {
    if (!channels.ratio) {
        return std::nullopt;
    }
    const std::optional<std::size_t> numerator =
        meterNamed(channels.meters, channels.ratio->numerator);
    const std::optional<std::size_t> denominator =
        meterNamed(channels.meters, channels.ratio->denominator);
    if (!numerator || !denominator || *numerator == *denominator) {
        return std::nullopt;
    }
    return RatioMeters{*numerator, *denominator};
}

bool channelsValid(const RunChannels& channels) {
    const std::vector<BenchMeter>& meters = channels.meters;
    if (meters.size() > kMaxBenchMeters) {
        return false;
    }
    for (std::size_t i = 0; i < meters.size(); ++i) {
        // The first meter of its name is itself, or two meters share a port.
        if (meters[i].port.empty() || meterNamed(meters, meters[i].port) != i) {
            return false;
        }
    }
    // A ratio needs named meters: with an empty list neither port is found, so the channels are
    // refused.
    return !channels.ratio || ratioMeters(channels).has_value();
}

// SPDX-License-Identifier: MIT
#include "power_ratio.h"

#include "percent.h"

#include <cmath>
#include <cstdlib>

namespace {

// Turns two readings into a plain fraction, and that into percent or decibels; it also writes and
// reads back a ratio's name. The overload for timed readings compares their times first and leaves
// the rest to the one that takes powers and units. An empty result means there is no ratio, which
// is not the same as a ratio of 0.
constexpr double kDecibelsPerDecade = 10.0;

} // namespace

std::optional<double> powerRatio(double numerator, PowerUnit numeratorUnit, double denominator,
                                 PowerUnit denominatorUnit) {
    if (!std::isfinite(numerator) || !std::isfinite(denominator) || denominator <= 0.0) {
        return std::nullopt;
    }
    const double fraction = inUnit(numerator, numeratorUnit, PowerUnit::Watt) /
                            inUnit(denominator, denominatorUnit, PowerUnit::Watt);
    // A denominator far below the numerator can still overflow.
    if (!std::isfinite(fraction)) {
        return std::nullopt;
    }
    return fraction;
}

std::optional<double> powerRatio(const TimedPower& numerator, const TimedPower& denominator) {
    // The order of the two readings does not matter, and a gap of exactly 1000 ms still passes.
    if (std::llabs(numerator.clockMs - denominator.clockMs) > kRatioFreshnessMs) {
        return std::nullopt;
    }
    return powerRatio(numerator.power, numerator.unit, denominator.power, denominator.unit);
}

double ratioPercent(double fraction) {
    return fraction * kPercent;
}

std::optional<double> ratioDecibels(double fraction) {
    // The logarithm is not finite at 0 and undefined below it; a fraction of 0.5 gives about -3.01
    // dB.
    if (fraction <= 0.0) {
        return std::nullopt;
    }
    return kDecibelsPerDecade * std::log10(fraction);
}

std::string ratioName(const RatioChoice& choice) {
    return choice.numerator + "/" + choice.denominator;
}

std::optional<RatioChoice> parseRatioName(std::string_view text) {
    const std::size_t slash = text.find('/');
    // In "COM3/COM1" the slash is at index 4 of 9 characters; the second search starts at 5 and
    // must find nothing.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size() ||
        text.find('/', slash + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    return RatioChoice{std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

// SPDX-License-Identifier: MIT
// The overlapping Allan deviation of a run's values.
#include "allan_deviation.h"

std::vector<AllanPoint> allanDeviation(std::span<const double>, double) {
    return {};
}

std::optional<double> allanTau0Sec(std::uint16_t intervalSec, std::span<const double>) {
    if (intervalSec != 0) {
        return intervalSec;
    }
    return std::nullopt;
}

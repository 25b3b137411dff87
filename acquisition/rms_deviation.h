// SPDX-License-Identifier: MIT
// The spread of a run's recorded points around their average.
#pragma once

#include <optional>
#include <span>

// The sample standard deviation, summed in recording order; nothing for one point or none.
std::optional<double> rmsDeviation(std::span<const double> points, double averPower);

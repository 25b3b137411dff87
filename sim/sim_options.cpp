// SPDX-License-Identifier: MIT
// Default behaviours of a simulated meter.
#include "sim_options.h"

namespace {
// Derives a meter's options from the defaults in SimOptions, which are in milliwatts, optionally
// without noise and drift.
constexpr double kMilliwattsPerWatt = 1000.0;
}

SimOptions SimOptions::forUnit(SimUnit unit) {
    SimOptions options;
    options.unit = unit;
    if (unit == SimUnit::Watt) {
        // For a meter in W, 200.0 becomes 0.2; seed and clock have no unit and stay.
        options.laserPower /= kMilliwattsPerWatt;
        options.darkPower /= kMilliwattsPerWatt;
        options.noise /= kMilliwattsPerWatt;
        options.driftPerMinute /= kMilliwattsPerWatt;
    }
    return options;
}

SimOptions SimOptions::deterministic(SimUnit unit) {
    SimOptions options = forUnit(unit);
    options.noise = 0.0;
    options.driftPerMinute = 0.0;
    return options;
}

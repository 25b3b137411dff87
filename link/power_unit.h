// SPDX-License-Identifier: MIT
// The unit the meter reports its powers in, and the texts that name it.
#pragma once

enum class PowerUnit { Milliwatt, Watt };

// "W" or "mW", after a figure.
constexpr const char* unitSymbol(PowerUnit unit) {
    return unit == PowerUnit::Watt ? "W" : "mW";
}

// A thousandth of the unit, for figures too small to read in the unit itself: "mW" or "µW".
constexpr const char* thousandthUnitSymbol(PowerUnit unit) {
    return unit == PowerUnit::Watt ? "mW" : "\u00B5W";
}

// "Watt" or "Milliwatt", where the unit stands alone.
constexpr const char* unitName(PowerUnit unit) {
    return unit == PowerUnit::Watt ? "Watt" : "Milliwatt";
}

// A power in `from`'s unit as it reads in `to`'s.
constexpr double inUnit(double power, PowerUnit from, PowerUnit to) {
    constexpr double kMilliwattsPerWatt = 1000.0;
    if (from == to) {
        return power;
    }
    return from == PowerUnit::Watt ? power * kMilliwattsPerWatt : power / kMilliwattsPerWatt;
}

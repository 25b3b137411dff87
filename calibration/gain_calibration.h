// SPDX-License-Identifier: MIT
// The gain factor that makes the present reading equal a reference power, and its command.
#pragma once

#include "power_unit.h"

#include <string>

// Powers in the meter's own unit; the parameters as the meter reported them just before.
struct GainCalibrationInput {
    double referencePower = 0.0;
    double reading = 0.0;
    double cala = 1.0;
    double calb = 0.0;
    double offset = 0.0;
    PowerUnit unit = PowerUnit::Milliwatt;
};

struct GainCalibration {
    double gain = 1.0;
    std::string command; // the gain form of gain × 1000, rounded
};

// The meter reads offset + zero offset + gain × signal, where the zero offset is calb × 100 on a
// mW meter and calb itself on a W meter. The new gain scales the signal part of the reading to
// the signal part of the reference. Throws CalibrationError when the reading has no signal part
// (it equals the zero offset), or when the gain would be negative, not a number, too large for a
// gain command, or so small that its command would carry 0.
GainCalibration calibrateGain(const GainCalibrationInput& input);

// SPDX-License-Identifier: MIT
// The commands that end the gain and zero calibrations, worked out from what the meter session
// has read, as the window's PCal and Pzero and the command line's gain and zero both send them.
#pragma once

#include "gain_calibration.h"
#include "meter_session.h"

#include <string>

// The gain that makes `reading` equal `referencePower` with the parameters the session read
// just before, and its command. Throws CalibrationError as calibrateGain does.
GainCalibration gainCalibrationFor(const MeterSession& session, double referencePower,
                                   double reading);

// The zero offset command for a zero reading in `unit`: the reading, sign reversed. Throws
// CalibrationError when the reading is too large for a zero-offset command.
std::string zeroCalibrationCommandFor(double zeroReading, PowerUnit unit);

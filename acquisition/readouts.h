// SPDX-License-Identifier: MIT
// The texts of the live readouts, and of the run's Max, Min, Aver and RmsDev readouts, in the
// meter's unit.
#pragma once

#include "power_unit.h"

#include <QString>
#include <optional>

// Three decimals below 10, two below 100, one from 100 up.
QString maxPowerText(double maxPower, PowerUnit unit);

// As the maximum from 0 up; a negative minimum reads "Min:-" with three decimals, and one below
// -10, which the readout has no room for, reads -9.999. Only the text is clamped, never the
// minimum.
QString minPowerText(double minPower, PowerUnit unit);

// Four decimals below 10, three below 100, two from 100 up.
QString averPowerText(double averPower, PowerUnit unit);

// Below 0.01 and below 0.1 in thousandths of the meter's unit (mW for W, µW for mW), below 1
// and below 10 in its own unit, from 10 up " RmsDev:over ".
QString rmsDevText(double deviation, PowerUnit unit);

// A meter's live readout: " P=0.1041W" for a window's one meter, as it always read; among several
// named by its port, the unit apart: " COM3 0.1041 W".
QString meterReadoutText(double power, PowerUnit unit, const std::optional<QString>& port);

// The live readout of the ratio `name` from its fraction: " COM3/COM1 51.08 % -2.918 dB" to four
// significant digits, no dB for a fraction of 0 or less, and " COM3/COM1 n/a" when the ratio has
// no number.
QString ratioReadoutText(const QString& name, std::optional<double> fraction);

// SPDX-License-Identifier: MIT
// Numbers as a Prometheus scrape writes them, a meter's power in watts with the digits the meter
// gave.
#pragma once

#include "power_unit.h"

#include <string>

// The shortest text that reads back as `value` times ten to `powerOfTen`: the value's own
// shortest digits with the decimal point moved, so that 218.51 mW is "0.21851" W where dividing
// by 1000 in binary gives 0.21850999999999998. "NaN", "+Inf" or "-Inf" for a value that is not
// finite.
std::string sampleText(double value, int powerOfTen = 0);

// A power in the meter's unit as a sample in watts.
std::string wattsSampleText(double power, PowerUnit unit);

// SPDX-License-Identifier: MIT
// The window's first meter as this program holds or joins it, for the tests and benchmarks that
// look behind the Meter interface at the serial dialogue or the holder.
#pragma once

#include "form1.h"
#include "port_meter.h"

inline PortMeter& portMeter(TForm1& form) {
    return dynamic_cast<PortMeter&>(*form.Meter1);
}
inline const PortMeter& portMeter(const TForm1& form) {
    return dynamic_cast<const PortMeter&>(*form.Meter1);
}

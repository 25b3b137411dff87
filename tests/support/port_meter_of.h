// SPDX-License-Identifier: MIT
// The window's first meter as this program holds or joins it, for the tests and benchmarks that
// look behind the Meter interface at the serial dialogue or the holder.
#pragma once

#include "form1.h"
#include "port_meter.h"
#include "serial_meter.h"

inline PortMeter& portMeter(TForm1& form) {
    return dynamic_cast<PortMeter&>(form.benchMeter(0));
}
inline const PortMeter& portMeter(const TForm1& form) {
    return dynamic_cast<const PortMeter&>(form.benchMeter(0));
}
// The window holds its first meter's port open: the port chosen at start was opened here, and
// the meter came onto the bench.
inline bool portHeldOpen(const TForm1& form) {
    const SerialMeter* held = form.benchMeterCount() > 0 ? portMeter(form).held() : nullptr;
    return held && held->session().port().isOpen();
}

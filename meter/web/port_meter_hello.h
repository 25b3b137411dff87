// SPDX-License-Identifier: MIT
// What a browser is told first of a meter on a port, whichever program holds it: the command
// line's serve and the window show their meter the same way.
#pragma once

#include "port_meter.h"

// The holder's own hello while this program holds the meter, else the meter as joined through
// the program that does.
HelloEvent portMeterHello(PortMeter& meter);

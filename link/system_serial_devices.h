// SPDX-License-Identifier: MIT
// The machine's serial devices as the system reports them, each with the identity that follows
// a USB adapter from one device name to the next.
#pragma once

#include "port_map.h"

QList<SerialDevice> systemSerialDevices();

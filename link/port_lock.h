// SPDX-License-Identifier: MIT
// The UUCP-style lock files (/var/lock/LCK..ttyUSB0) by which serial programs keep out of each
// other's way.
#pragma once

#include <QString>

// Whether a live process holds the lock file of the device (its path with links resolved).
bool portLockIsHeld(const QString& devicePath);

// SPDX-License-Identifier: MIT
// The UUCP-style lock files (/var/lock/LCK..ttyUSB0) by which serial programs keep out of each
// other's way.
#pragma once

#include <QString>

struct PortLock {
    enum class State {
        None,        // no lock file, or one of an ended program that can be cleared
        HeldByOther, // a live process holds it
        Stale,       // left by an ended program, in a place this user may not clear
    };
    State state = State::None;
    QString path;        // the lock file, when there is one that keeps the port
    qint64 ownerPid = 0; // the process the lock file names, when it is alive
};

// The lock file of the device (its path with links resolved) and whether it keeps us out.
PortLock portLock(const QString& devicePath);

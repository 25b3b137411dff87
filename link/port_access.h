// SPDX-License-Identifier: MIT
// Whether a serial device can be had now, and if not, why.
#pragma once

#include <QString>
#include <utility>

struct PortAccess {
    enum class Result {
        Free,
        Busy,             // another program holds it: a lock file, an exclusive open, a flock
        StaleLock,        // a lock file left by an ended program that this user may not remove
        PermissionDenied, // the device exists but this user may not open it
        Unavailable,      // gone, or not a terminal
    };
    PortAccess() = default;
    PortAccess(Result result, QString lockFile = {}, QString holder = {})
        : result(result), lockFile(std::move(lockFile)), holder(std::move(holder)) {}

    Result result = Result::Unavailable;
    QString lockFile; // for StaleLock
    QString holder;   // for Busy: the program that holds it, where known ("minicom (process 42)")
};

// SPDX-License-Identifier: MIT
// Which program holds a serial device, as far as this user can see, so that a busy port can be
// named with its holder.
#pragma once

#include <QString>

// "minicom (process 4242)" for the process, "process 4242" when its name cannot be read.
QString processDescription(qint64 pid);

// The process holding the device: the owner named in its lock file when there is one
// (`lockOwnerPid` > 0), else the process that holds a flock on it, as /proc/locks tells; empty
// when neither is known (an exclusive open alone does not tell who).
QString deviceHolder(const QString& devicePath, qint64 lockOwnerPid);

// SPDX-License-Identifier: MIT
// Where the socket of a meter that a laserpower holds lives: a name made from the meter's device,
// in a folder of this user's programs or of a system service.
#pragma once

#include "exceptions.h"

#include <QString>
#include <QStringList>

// The folder a system service serves its meters in.
inline const QString kSystemMeterSocketFolder = QStringLiteral("/run/laserpower");

// A folder or socket that cannot be used safely, or a socket path the system cannot take.
class MeterSocketError : public Exception {
public:
    using Exception::Exception;
};

// "dev-ttyUSB0" for /dev/ttyUSB0: the device's path with links resolved, as one safe file name.
QString meterSocketName(const QString& devicePath);

struct MeterSocketAddress {
    enum class Scope {
        User,   // $XDG_RUNTIME_DIR/laserpower: this user's programs alone
        System, // the system folder: whoever may open the device
    };
    QString path;
    Scope scope = Scope::User;
};

// Where a holder of `devicePath` serves it: the user's folder when XDG_RUNTIME_DIR is set, made
// with mode 0700 when missing, else the system folder. Throws MeterSocketError when the folder
// cannot be made, or is not a folder of its own owner closed to everyone else (the user's) or
// open for writing to others (the system's).
MeterSocketAddress holderSocketAddress(const QString& devicePath,
                                       const QString& systemFolder = kSystemMeterSocketFolder);

// Where a program that wants `devicePath` looks for its holder, the user's folder first; only
// places that exist in a folder that is safe to trust.
QStringList joinerSocketPaths(const QString& devicePath,
                              const QString& systemFolder = kSystemMeterSocketFolder);

// SPDX-License-Identifier: MIT
// What the operator is told when a serial device exists but cannot be used, and how to fix it.
#include "port_refusal.h"

QString permissionAdvice(const QStringList& devicePaths) {
    return QStringLiteral("You may not use the serial device %1. Add yourself to the dialout group "
                          "(sudo usermod -aG dialout $USER), then log out and in again")
        .arg(devicePaths.join(QStringLiteral(", ")));
}

QString staleLockAdvice(const QString& devicePath, const QString& lockFile) {
    return QStringLiteral("%1 is locked by %2, which a program that has ended left behind and "
                          "which you may not remove. Remove it as its owner or administrator "
                          "(sudo rm %2) and try again")
        .arg(devicePath, lockFile);
}

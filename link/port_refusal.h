// SPDX-License-Identifier: MIT
// What the operator is told when a serial device exists but cannot be used, and how to fix it.
#pragma once

#include <QString>
#include <QStringList>

// Devices the user may not open: joining the dialout group and logging in again fixes it.
QString permissionAdvice(const QStringList& devicePaths);

// A lock file that a program left when it ended, in a folder where this user may not remove it.
QString staleLockAdvice(const QString& devicePath, const QString& lockFile);

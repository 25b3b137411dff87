// SPDX-License-Identifier: MIT
// What the operator is told when a serial device exists but cannot be used, and how to fix it.
#pragma once

#include "port_access.h"
#include "port_map.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What lets this user open serial devices, in the same words wherever a refused device is told:
// "Add yourself to the dialout group (sudo usermod -aG dialout $USER), then log out and in again".
QString dialoutAdvice();

// Devices the user may not open, with dialoutAdvice().
QString permissionAdvice(const QStringList& devicePaths);

// A lock file that a program left when it ended, in a folder where this user may not remove it.
QString staleLockAdvice(const QString& devicePath, const QString& lockFile);

// Why the port named `portName` (COM4, or a device's path) cannot be opened: it has no device, or
// its device is held by another program (by whom, where known), locked by a file an ended program
// left, refused to this user or not a serial device, with the fix where there is one. Nothing when
// it can be had. The window and the command line tell a refused port in these words.
std::optional<QString> portRefusal(const QString& portName, const std::optional<MappedPort>& device,
                                   const PortAccess& access);

// A serial device that was found but is not offered in the port list.
struct UnofferedPort {
    int number = 0;
    QString devicePath;
    PortAccess access;
};

// Why the port list lacks what it lacks, a sentence a line: each device held by another program
// (by whom, where known), locked by a file an ended program left, or not a serial device, in the
// order of their numbers; then the devices this user may not open, with the fix. When nothing
// was found at all, that is said instead, with what to do.
QStringList unofferedPortsExplanation(const std::vector<UnofferedPort>& ports);

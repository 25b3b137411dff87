// SPDX-License-Identifier: MIT
// What the operator is told when a serial device exists but cannot be used, and how to fix it.
#include "port_refusal.h"

#include "port_names.h"

QString dialoutAdvice() {
    return QStringLiteral(
        "Add yourself to the dialout group (sudo usermod -aG dialout $USER), then log out and in "
        "again");
}

QString permissionAdvice(const QStringList& devicePaths) {
    return QStringLiteral("You may not use the serial device %1. %2")
        .arg(devicePaths.join(QStringLiteral(", ")), dialoutAdvice());
}

QString staleLockAdvice(const QString& devicePath, const QString& lockFile) {
    return QStringLiteral("%1 is locked by %2, which a program that has ended left behind and "
                          "which you may not remove. Remove it as its owner or administrator "
                          "(sudo rm %2) and try again")
        .arg(devicePath, lockFile);
}

namespace {

// "COM2 (/dev/ttyUSB0)", or the path alone for a port named by it.
QString deviceLabel(const QString& portName, const QString& devicePath) {
    return portName == devicePath ? devicePath
                                  : QStringLiteral("%1 (%2)").arg(portName, devicePath);
}

// Why `device` cannot be had, in a sentence; nothing for one that can, or that this user may not
// open, whose fix is told once for every such device.
std::optional<QString> unusableDeviceSentence(const QString& device, const PortAccess& access) {
    switch (access.result) {
    case PortAccess::Result::Busy:
        return access.holder.isEmpty()
                   ? QStringLiteral("%1 is held by another program.").arg(device)
                   : QStringLiteral("%1 is held by another program: %2.")
                         .arg(device, access.holder);
    case PortAccess::Result::StaleLock:
        return staleLockAdvice(device, access.lockFile) + QLatin1Char('.');
    case PortAccess::Result::Unavailable:
        return QStringLiteral("%1 is not a serial device that can be opened.").arg(device);
    case PortAccess::Result::PermissionDenied:
    case PortAccess::Result::Free:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> portRefusal(const QString& portName, const std::optional<MappedPort>& device,
                                   const PortAccess& access) {
    if (!device) {
        return QStringLiteral("%1 has no serial device behind it.").arg(portName);
    }
    if (access.result == PortAccess::Result::PermissionDenied) {
        return permissionAdvice({device->devicePath}) + QLatin1Char('.');
    }
    return unusableDeviceSentence(deviceLabel(portName, device->devicePath), access);
}

QStringList unofferedPortsExplanation(const std::vector<UnofferedPort>& ports) {
    if (ports.empty()) {
        return {QStringLiteral("No serial device was found. Plug in the meter, type its port (such "
                               "as COM1) and press OK again.")};
    }
    QStringList lines;
    QStringList refused;
    for (const UnofferedPort& port : ports) {
        if (port.access.result == PortAccess::Result::PermissionDenied) {
            refused << port.devicePath;
        } else if (const std::optional<QString> why = unusableDeviceSentence(
                       deviceLabel(portListName(port.number), port.devicePath), port.access)) {
            lines << *why;
        }
    }
    if (!refused.isEmpty()) {
        lines << permissionAdvice(refused) + QLatin1Char('.');
    }
    return lines;
}

// SPDX-License-Identifier: MIT
// What the operator is told when a serial device exists but cannot be used, and how to fix it.
#include "port_refusal.h"

#include "port_names.h"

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

QStringList unofferedPortsExplanation(const std::vector<UnofferedPort>& ports) {
    if (ports.empty()) {
        return {QStringLiteral("No serial device was found. Plug in the meter, type its port (such "
                               "as COM1) and press OK again.")};
    }
    QStringList lines;
    QStringList refused;
    for (const UnofferedPort& port : ports) {
        const QString device =
            QStringLiteral("%1 (%2)").arg(portListName(port.number), port.devicePath);
        switch (port.access.result) {
        case PortAccess::Result::Busy:
            lines << (port.access.holder.isEmpty()
                          ? QStringLiteral("%1 is held by another program.").arg(device)
                          : QStringLiteral("%1 is held by another program: %2.")
                                .arg(device, port.access.holder));
            break;
        case PortAccess::Result::StaleLock:
            lines << staleLockAdvice(device, port.access.lockFile) + QLatin1Char('.');
            break;
        case PortAccess::Result::PermissionDenied:
            refused << port.devicePath;
            break;
        case PortAccess::Result::Unavailable:
            lines << QStringLiteral("%1 is not a serial device that can be opened.").arg(device);
            break;
        case PortAccess::Result::Free:
            break;
        }
    }
    if (!refused.isEmpty()) {
        lines << permissionAdvice(refused) + QLatin1Char('.');
    }
    return lines;
}

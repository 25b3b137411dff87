// SPDX-License-Identifier: MIT
// The machine's serial devices as the system reports them, each with the identity that follows
// a USB adapter from one device name to the next.
#include "system_serial_devices.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>

namespace {

// udev names each USB serial device after its maker, model, serial number and interface in
// /dev/serial/by-id; the name stays when the kernel gives the adapter another ttyUSB number.
QHash<QString, QString> byIdNames() {
    QHash<QString, QString> names;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files)) {
        names.insert(link.canonicalFilePath(), link.absoluteFilePath());
    }
    return names;
}

QString identityOf(const QSerialPortInfo& info, const QHash<QString, QString>& byId) {
    const QString named = byId.value(QFileInfo(info.systemLocation()).canonicalFilePath());
    if (!named.isEmpty()) {
        return named;
    }
    if (info.hasVendorIdentifier() && info.hasProductIdentifier() &&
        !info.serialNumber().isEmpty()) {
        return QStringLiteral("usb-%1:%2-%3")
            .arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
            .arg(info.productIdentifier(), 4, 16, QLatin1Char('0'))
            .arg(info.serialNumber());
    }
    return {};
}

} // namespace

QList<SerialDevice> systemSerialDevices() {
    const QHash<QString, QString> byId = byIdNames();
    QList<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        devices.append({info.systemLocation(), identityOf(info, byId)});
    }
    return devices;
}

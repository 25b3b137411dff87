// SPDX-License-Identifier: MIT
// Which device each port number stands for: the links of LASERPOWER_PORTS_DIR when it is set,
// otherwise the machine's serial ports in a stable order.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct SerialDevice {
    QString path; // "/dev/ttyUSB0"
    // The same adapter keeps it under any device name: a stable link to the device when the
    // system makes one, else its USB ids and serial number; empty when unknown.
    QString identity;
};
using SerialDeviceLister = std::function<QList<SerialDevice>()>;

struct MappedPort {
    QString devicePath; // the character device, links resolved
    QString identity;
};

class PortMap {
public:
    // Links named COM<n> in the directory make their targets port n; nothing else counts. The
    // links are looked at afresh at every lookup.
    static PortMap fromDirectory(QString directory);
    // The devices the lister reports ("/dev/ttyS0", "/dev/ttyUSB0", ...), numbered from COM1 in
    // the order built-in ports, then ACM, then USB adapters, each by its own number. The list is
    // read at construction and by refresh().
    static PortMap fromDevices(SerialDeviceLister lister);
    // LASERPOWER_PORTS_DIR when set, else the serial devices the system reports.
    static PortMap fromEnvironment();

    // Reads the device list again, so adapters plugged in since are seen.
    void refresh();

    // The character device behind port n, or nothing.
    std::optional<MappedPort> port(int number) const;
    // Port n once more after its device went away: the adapter with the identity, wherever the
    // system has put it now, or port n's device when the identity is unknown.
    std::optional<MappedPort> portAgain(int number, const QString& identity);

private:
    QString m_directory;
    SerialDeviceLister m_lister;
    QList<SerialDevice> m_devices; // in port order: COM1 first
};

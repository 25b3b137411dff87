// SPDX-License-Identifier: MIT
// Which device each port number stands for: the links of LASERPOWER_PORTS_DIR when it is set,
// otherwise the machine's serial ports in a stable order.
#pragma once

#include <QString>
#include <map>
#include <optional>

class PortMap {
public:
    // Links named COM<n> in the directory make their targets port n; nothing else counts.
    static PortMap fromDirectory(QString directory);
    // The machine's serial devices ("/dev/ttyS0", "/dev/ttyUSB0", ...), numbered from COM1 in
    // the order built-in ports, then ACM, then USB adapters, each by its own number.
    static PortMap fromDevices(const QStringList& devicePaths);
    // LASERPOWER_PORTS_DIR when set, else the serial devices the system reports.
    static PortMap fromEnvironment();

    // The character device behind port n, with links resolved, or nothing.
    std::optional<QString> devicePath(int number) const;

private:
    QString m_directory;
    std::map<int, QString> m_devices;
};

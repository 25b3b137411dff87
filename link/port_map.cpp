// SPDX-License-Identifier: MIT
// Which device each port number stands for.
#include "port_map.h"

#include "system_serial_devices.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <sys/stat.h>
#include <tuple>

namespace {

// Sorting key: built-in ports first, then modems (ACM), then USB adapters, then anything else.
std::tuple<int, QString, long> deviceOrder(const QString& path) {
    // The lazy middle group leaves every trailing digit to the last one, so "ttyUSB10" gives USB,
    // "" and 10, while "ttyAMA0" gives no kind, "AMA" and 0 and ranks last.
    static const QRegularExpression pattern(QStringLiteral("^tty(S|ACM|USB)?(.*?)(\\d*)$"));
    const QString name = QFileInfo(path).fileName();
    const QRegularExpressionMatch match = pattern.match(name);
    const QString kind = match.captured(1);
    const int rank = kind == QLatin1String("S")     ? 0
                     : kind == QLatin1String("ACM") ? 1
                     : kind == QLatin1String("USB") ? 2
                                                    : 3;
    // The number is compared as a number, so ttyUSB2 comes before ttyUSB10; a name without digits
    // counts as 0.
    return {rank, match.captured(2), match.captured(3).toLong()};
}

bool isCharacterDevice(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Only a serial device may be opened, whatever a link points at.
std::optional<MappedPort> characterDevice(const QString& path, const QString& identity) {
    // The canonical path is empty when the path or the target of its link does not exist, so a
    // dangling link yields no port.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty() || !isCharacterDevice(target)) {
        return std::nullopt;
    }
    return MappedPort{target, identity};
}

} // namespace

PortMap PortMap::fromDirectory(QString directory) {
    PortMap map;
    // The lister stays empty, which makes refresh() do nothing; port() goes by the links whenever
    // m_directory is set.
    map.m_directory = std::move(directory);
    return map;
}

PortMap PortMap::fromDevices(SerialDeviceLister lister) {
    PortMap map;
    map.m_lister = std::move(lister);
    map.refresh();
    return map;
}

PortMap PortMap::fromEnvironment() {
    const QString directory = qEnvironmentVariable("LASERPOWER_PORTS_DIR");
    if (!directory.isEmpty()) {
        return fromDirectory(directory);
    }
    return fromDevices(systemSerialDevices);
}

void PortMap::refresh() {
    if (!m_lister) {
        return;
    }
    m_devices = m_lister();
    // Devices with equal keys keep the lister's order, so their port numbers do not depend on the
    // sort.
    std::stable_sort(m_devices.begin(), m_devices.end(),
                     [](const SerialDevice& a, const SerialDevice& b) {
                         return deviceOrder(a.path) < deviceOrder(b.path);
                     });
}

std::optional<MappedPort> PortMap::port(int number) const {
    if (!m_directory.isEmpty()) {
        const QFileInfo link(QDir(m_directory).filePath(QStringLiteral("COM%1").arg(number)));
        if (!link.isSymLink()) {
            return std::nullopt;
        }
        // With no identity to pass on, portAgain() comes back here and reads the link anew.
        return characterDevice(link.filePath(), QString());
    }
    if (number < 1 || number > m_devices.size()) {
        return std::nullopt;
    }
    const SerialDevice& device = m_devices[number - 1];
    return characterDevice(device.path, device.identity);
}

std::optional<MappedPort> PortMap::portAgain(int number, const QString& identity) {
    // A stable link (/dev/serial/by-id/...) follows its adapter to whatever device name it gets
    // next, without listing every device again.
    if (identity.startsWith(QLatin1Char('/'))) {
        // While the link is missing this returns nothing; m_devices is left as it was, so the port
        // numbers do not shift.
        return characterDevice(identity, identity);
    }
    refresh();
    if (identity.isEmpty()) {
        return port(number);
    }
    // The refresh may have renumbered the ports: with ttyUSB0 gone, ttyUSB1 moves from 2 to 1. A
    // known identity is therefore searched for regardless of the number, and the first match in
    // port order wins.
    const auto same = std::find_if(m_devices.begin(), m_devices.end(),
                                   [&](const SerialDevice& d) { return d.identity == identity; });
    if (same == m_devices.end()) {
        return std::nullopt;
    }
    return characterDevice(same->path, same->identity);
}

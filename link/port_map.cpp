// SPDX-License-Identifier: MIT
// Which device each port number stands for.
#include "port_map.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>
#include <sys/stat.h>
#include <tuple>

namespace {

// Sorting key: built-in ports first, then modems (ACM), then USB adapters, then anything else.
std::tuple<int, QString, long> deviceOrder(const QString& path) {
    static const QRegularExpression pattern(QStringLiteral("^tty(S|ACM|USB)?(.*?)(\\d*)$"));
    const QString name = QFileInfo(path).fileName();
    const QRegularExpressionMatch match = pattern.match(name);
    const QString kind = match.captured(1);
    const int rank = kind == QLatin1String("S")     ? 0
                     : kind == QLatin1String("ACM") ? 1
                     : kind == QLatin1String("USB") ? 2
                                                    : 3;
    return {rank, match.captured(2), match.captured(3).toLong()};
}

bool isCharacterDevice(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

} // namespace

PortMap PortMap::fromDirectory(QString directory) {
    PortMap map;
    map.m_directory = std::move(directory);
    return map;
}

PortMap PortMap::fromDevices(const QStringList& devicePaths) {
    QStringList sorted = devicePaths;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return deviceOrder(a) < deviceOrder(b); });
    PortMap map;
    int number = 1;
    for (const QString& path : sorted) {
        map.m_devices[number++] = path;
    }
    return map;
}

PortMap PortMap::fromEnvironment() {
    const QString directory = qEnvironmentVariable("LASERPOWER_PORTS_DIR");
    if (!directory.isEmpty()) {
        return fromDirectory(directory);
    }
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        paths << info.systemLocation();
    }
    return fromDevices(paths);
}

std::optional<QString> PortMap::devicePath(int number) const {
    QString target;
    if (!m_directory.isEmpty()) {
        const QFileInfo link(QDir(m_directory).filePath(QStringLiteral("COM%1").arg(number)));
        if (!link.isSymLink()) {
            return std::nullopt;
        }
        target = link.canonicalFilePath();
    } else {
        const auto found = m_devices.find(number);
        if (found == m_devices.end()) {
            return std::nullopt;
        }
        target = QFileInfo(found->second).canonicalFilePath();
    }
    // Only a serial device may be opened, whatever a link points at.
    if (target.isEmpty() || !isCharacterDevice(target)) {
        return std::nullopt;
    }
    return target;
}

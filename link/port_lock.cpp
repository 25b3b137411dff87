// SPDX-License-Identifier: MIT
// The UUCP-style lock files by which serial programs keep out of each other's way.
#include "port_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>

namespace {

// The folders lock files are kept in, in the order serial programs look for them.
QStringList lockDirectories() {
    return {QStringLiteral("/var/lock"),
            QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp"),
            QStringLiteral("/var/lock/lockdev"),
            QStringLiteral("/run/lock"),
            QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
}

// "/dev/pts/3" is locked as "LCK..pts_3".
QString lockFileName(const QString& devicePath) {
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/"))) {
        name = name.mid(5);
    }
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

// Lock files hold the owner's pid, as ASCII, on their first line.
bool ownerIsAlive(const QString& lockPath) {
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    bool ok = false;
    const qint64 pid = file.readLine(64).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0) {
        return false;
    }
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

bool portLockIsHeld(const QString& devicePath) {
    const QString name = lockFileName(devicePath);
    for (const QString& directory : lockDirectories()) {
        const QString path = QDir(directory).filePath(name);
        if (QFileInfo::exists(path) && ownerIsAlive(path)) {
            return true;
        }
    }
    return false;
}

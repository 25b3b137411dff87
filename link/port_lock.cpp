// SPDX-License-Identifier: MIT
// The UUCP-style lock files by which serial programs keep out of each other's way.
#include "port_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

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

// A killed process its parent has not yet reaped still exists, as a zombie (state Z, the third
// field of /proc/PID/stat), but it has let go of every file and lock.
bool hasEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The second field, the program's name in parentheses, may itself hold spaces and ')'.
    const QByteArray fields = stat.readAll();
    const qsizetype nameEnd = fields.lastIndexOf(')');
    return nameEnd >= 0 && fields.mid(nameEnd + 1).trimmed().startsWith('Z');
}

// Lock files hold the owner's pid, as ASCII, on their first line; 0 when that process has ended.
qint64 liveOwner(const QString& lockPath) {
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    bool ok = false;
    const qint64 pid = file.readLine(64).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0) {
        return 0;
    }
    const bool exists = ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
    return exists && !hasEnded(pid) ? pid : 0;
}

// A lock file of an ended program is cleared by whoever opens the port next, unless its folder
// forbids that: not writable, or sticky (as /run/lock is) with the file owned by someone else.
bool canRemove(const QString& lockPath) {
    const QByteArray folder = QFile::encodeName(QFileInfo(lockPath).absolutePath());
    if (::access(folder.constData(), W_OK) != 0) {
        return false;
    }
    struct stat folderInfo {};
    struct stat fileInfo {};
    if (::stat(folder.constData(), &folderInfo) != 0 ||
        ::stat(QFile::encodeName(lockPath).constData(), &fileInfo) != 0) {
        return false;
    }
    const uid_t user = ::geteuid();
    return (folderInfo.st_mode & S_ISVTX) == 0 || user == 0 || fileInfo.st_uid == user ||
           folderInfo.st_uid == user;
}

} // namespace

PortLock portLock(const QString& devicePath) {
    const QString name = lockFileName(devicePath);
    for (const QString& directory : lockDirectories()) {
        const QString path = QDir(directory).filePath(name);
        if (!QFileInfo::exists(path)) {
            continue;
        }
        // /var/lock is commonly a link to /run/lock; the operator is told the real place.
        const QString realPath = QFileInfo(path).canonicalFilePath();
        if (const qint64 owner = liveOwner(realPath)) {
            return {PortLock::State::HeldByOther, realPath, owner};
        }
        if (!canRemove(realPath)) {
            return {PortLock::State::Stale, realPath, 0};
        }
    }
    return {};
}

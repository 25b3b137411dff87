// SPDX-License-Identifier: MIT
// Which program holds a serial device, as far as this user can see.
#include "device_holder.h"

#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The process with a flock on the file whose device and inode these are. /proc/locks lists
// every lock of the system to every user, with its holder's process and the locked file as
// "MAJOR:MINOR:INODE" (the numbers of the file system in hexadecimal).
qint64 flockHolder(const struct stat& device) {
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return 0;
    }
    static const QRegularExpression entry(
        QStringLiteral(R"(^\d+:\s+FLOCK\s+\S+\s+\S+\s+(\d+)\s+([0-9a-f]+):([0-9a-f]+):(\d+)\s)"));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QRegularExpressionMatch match = entry.match(QString::fromLatin1(line));
        if (match.hasMatch() && match.captured(2).toUInt(nullptr, 16) == major(device.st_dev) &&
            match.captured(3).toUInt(nullptr, 16) == minor(device.st_dev) &&
            match.captured(4).toULongLong() == device.st_ino) {
            return match.captured(1).toLongLong();
        }
    }
    return 0;
}

} // namespace

QString processDescription(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    const QString name = comm.open(QIODevice::ReadOnly)
                             ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                             : QString();
    return name.isEmpty() ? QStringLiteral("process %1").arg(pid)
                          : QStringLiteral("%1 (process %2)").arg(name).arg(pid);
}

QString deviceHolder(const QString& devicePath, qint64 lockOwnerPid) {
    if (lockOwnerPid > 0) {
        return processDescription(lockOwnerPid);
    }
    struct stat device {};
    if (::stat(QFile::encodeName(devicePath).constData(), &device) != 0) {
        return {};
    }
    const qint64 holder = flockHolder(device);
    return holder > 0 ? processDescription(holder) : QString();
}

// SPDX-License-Identifier: MIT
// Where a held meter's socket lives, and whether its folder can be trusted.
#include "meter_socket_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder's state as lstat gives it; nothing when there is none.
std::optional<struct stat> folderState(const QString& folder) {
    struct stat state {};
    // lstat describes a link itself, not its target, so even a link to a good folder fails the
    // S_ISDIR checks below. Any failure gives nothing, not only a missing folder.
    if (::lstat(QFile::encodeName(folder).constData(), &state) != 0) {
        return std::nullopt;
    }
    return state;
}

// A link in the folder's place could lead anywhere.
QString notAFolder(const QString& folder) {
    return QStringLiteral("%1 is not a folder.").arg(folder);
}

// "0755"
QString modeText(const struct stat& state) {
    // The mask drops the file type and keeps the permission bits: 040755 becomes 0755, written in
    // base 8 and padded with zeros to four digits.
    return QStringLiteral("%1").arg(state.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

// Why the user's folder may not be trusted; empty when it may. Another user who could write
// there could put a socket of theirs in the holder's place.
QString userFolderProblem(const QString& folder, const struct stat& state) {
    if (!S_ISDIR(state.st_mode)) {
        return notAFolder(folder);
    }
    if (state.st_uid != ::geteuid()) {
        return QStringLiteral("%1 belongs to another user.").arg(folder);
    }
    // One bit for group or others is enough to refuse: 0700 passes, 0750 does not, though its
    // group could only read and enter.
    if ((state.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return QStringLiteral("%1 is open to other users (mode %2); it must be 0700.")
            .arg(folder, modeText(state));
    }
    return {};
}

// Others may read and enter this folder, since programs of several users join through it; only
// writing is refused. So 0755 passes and 0775 fails on its 0020 bit.
QString systemFolderProblem(const QString& folder, const struct stat& state) {
    if (!S_ISDIR(state.st_mode)) {
        return notAFolder(folder);
    }
    if ((state.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral("%1 may be written by others (mode %2).")
            .arg(folder, modeText(state));
    }
    return {};
}

// Empty when XDG_RUNTIME_DIR is unset or empty, which holderSocketAddress takes as the sign to use
// the system folder.
QString userFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/laserpower");
}

void makeFolder(const QString& folder, mode_t mode) {
    // EEXIST passes whatever stands there, even a file or a link, because holderSocketAddress
    // checks it next. Only the last folder of the path is made: a missing parent is an error.
    if (::mkdir(QFile::encodeName(folder).constData(), mode) != 0 && errno != EEXIST) {
        throw MeterSocketError(
            QStringLiteral("Cannot make the folder %1 for the meter's socket: %2.")
                .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

// For joiners a missing folder and a refused one are alike: both give an empty string, and the
// reason is dropped.
QString trusted(const QString& folder, QString (*problem)(const QString&, const struct stat&)) {
    const std::optional<struct stat> state = folderState(folder);
    if (!state) {
        return {};
    }
    return problem(folder, *state).isEmpty() ? folder : QString();
}

} // namespace

QString meterSocketName(const QString& devicePath) {
    // Holder and joiner must reach the same name by whichever link they were given the device. The
    // resolved path is empty when the device does not exist; the path is then used as given.
    const QString resolved = QFileInfo(devicePath).canonicalFilePath();
    QString name;
    for (const QString& part :
         (resolved.isEmpty() ? devicePath : resolved).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Only an unresolved path can still hold these. They are skipped, not followed:
        // "/dev/./ttyUSB0" gives "dev-ttyUSB0".
        if (part == QStringLiteral(".") || part == QStringLiteral("..")) {
            continue;
        }
        if (!name.isEmpty()) {
            name += QLatin1Char('-');
        }
        for (const QChar c : part) {
            // The bound keeps ASCII alone, as isLetterOrNumber also accepts letters such as "é".
            // "tty:1" becomes "tty_1".
            const bool plain = (c.isLetterOrNumber() && c.unicode() < 0x80) ||
                               c == QLatin1Char('.') || c == QLatin1Char('_') ||
                               c == QLatin1Char('-');
            name += plain ? c : QLatin1Char('_');
        }
    }
    // A leading dot would hide the socket from ls, or make "." or "..".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        // A path with no parts, such as "/", becomes "device", and ".x" becomes "device.x".
        name.prepend(QStringLiteral("device"));
    }
    return name;
}

MeterSocketAddress holderSocketAddress(const QString& devicePath, const QString& systemFolder) {
    const QString name = meterSocketName(devicePath);
    QString folder = userFolder();
    const bool user = !folder.isEmpty();
    if (!user) {
        folder = systemFolder;
    }
    makeFolder(folder, user ? 0700 : 0755);
    // Looked at after makeFolder, so a folder that was already there is checked like a new one.
    const std::optional<struct stat> state = folderState(folder);
    if (!state) {
        throw MeterSocketError(
            QStringLiteral("The folder %1 for the meter's socket went away.").arg(folder));
    }
    const QString problem =
        user ? userFolderProblem(folder, *state) : systemFolderProblem(folder, *state);
    if (!problem.isEmpty()) {
        throw MeterSocketError(problem);
    }
    return {folder + QLatin1Char('/') + name,
            user ? MeterSocketAddress::Scope::User : MeterSocketAddress::Scope::System};
}

// Unlike holderSocketAddress this makes no folder and throws no MeterSocketError: a place that
// does not qualify is left out, and the list may be empty. A path listed here may still have
// nobody listening, as a socket file can outlast its holder.
QStringList joinerSocketPaths(const QString& devicePath, const QString& systemFolder) {
    const QString name = meterSocketName(devicePath);
    QStringList paths;
    for (const QString& folder :
         {trusted(userFolder(), userFolderProblem), trusted(systemFolder, systemFolderProblem)}) {
        if (!folder.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + name)) {
            paths += folder + QLatin1Char('/') + name;
        }
    }
    return paths;
}

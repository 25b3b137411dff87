// SPDX-License-Identifier: MIT
// The folder of the run journals.
#include "journal_folder.h"

#include "run_journal.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kNamePattern = QStringLiteral("run-*.txt");
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");

// A journal whose program still runs is held locked by it.
bool heldByARunningProgram(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

qint64 countLines(QFile& file) {
    qint64 lines = 0;
    char chunk[1 << 16];
    qint64 got = 0;
    while ((got = file.read(chunk, sizeof chunk)) > 0) {
        lines += std::count(chunk, chunk + got, '\n');
    }
    return lines;
}

} // namespace

QString journalFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return base + QStringLiteral("/laserpower");
}

QString journalFileName(const QDateTime& start) {
    return QStringLiteral("run-%1.txt").arg(start.toString(kStampFormat));
}

std::vector<AbandonedJournal> takeAbandonedJournals(const QString& folder) {
    std::vector<AbandonedJournal> found;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({kNamePattern}, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        if (!QFile::exists(journalMarkPath(path)) || heldByARunningProgram(path)) {
            continue;
        }
        QFile journal(path);
        if (journal.open(QIODevice::ReadOnly)) {
            const QString stamp = name.mid(4, kStampFormat.size());
            found.push_back(
                {path, QDateTime::fromString(stamp, kStampFormat), countLines(journal)});
        }
        QFile::remove(journalMarkPath(path));
    }
    return found;
}

QString abandonedJournalNotice(const AbandonedJournal& journal) {
    return QStringLiteral("The run started at %1 ended without being saved; its %2 points are in "
                          "%3.")
        .arg(journal.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .arg(journal.points)
        .arg(QDir::toNativeSeparators(journal.path));
}

void keepNewestJournals(const QString& folder, int count) {
    const QDir dir(folder);
    const QStringList newestFirst =
        dir.entryList({kNamePattern}, QDir::Files, QDir::Name | QDir::Reversed);
    for (qsizetype i = count; i < newestFirst.size(); ++i) {
        const QString path = dir.filePath(newestFirst[i]);
        QFile::remove(path);
        QFile::remove(journalMarkPath(path));
    }
}

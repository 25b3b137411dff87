// SPDX-License-Identifier: MIT
// The folder of the run journals.
#include "journal_folder.h"

#include "run_journal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <tuple>
#include <unistd.h>

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");

struct JournalName {
    QString fileName;
    QString stamp;
    int sequence = 1;
};

// A journal's name: its start stamp, and its sequence within the same second when above 1.
const QRegularExpression& journalNamePattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^run-(\d{8}-\d{6})(?:-(\d{1,9}))?\.(?:csv|txt)$)"));
    return pattern;
}

// The journals in `folder`, oldest first: by their start, then by their sequence within the same
// second ("-10" after "-9", which their names alone would not give).
std::vector<JournalName> journalsOldestFirst(const QString& folder) {
    std::vector<JournalName> journals;
    for (const QString& fileName : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = journalNamePattern().match(fileName);
        if (match.hasMatch()) {
            const QString sequence = match.captured(2);
            journals.push_back(
                {fileName, match.captured(1), sequence.isEmpty() ? 1 : sequence.toInt()});
        }
    }
    std::sort(journals.begin(), journals.end(), [](const JournalName& a, const JournalName& b) {
        return std::tie(a.stamp, a.sequence) < std::tie(b.stamp, b.sequence);
    });
    return journals;
}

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

// A point's line starts with a digit: its clock time in a journal written as CSV, its running time
// in one an earlier version wrote as a data file; the CSV's header lines and column row do not.
qint64 countPointLines(QFile& file) {
    qint64 points = 0;
    char chunk[1 << 16];
    qint64 got = 0;
    bool lineStart = true;
    while ((got = file.read(chunk, sizeof chunk)) > 0) {
        for (const char c : std::string_view(chunk, static_cast<std::size_t>(got))) {
            if (lineStart && c >= '0' && c <= '9') {
                ++points;
            }
            lineStart = c == '\n';
        }
    }
    return points;
}

} // namespace

QString journalFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return base + QStringLiteral("/laserpower");
}

QString journalFileName(const QDateTime& start, int sequence) {
    const QString stamp = start.toString(kStampFormat);
    return sequence <= 1 ? QStringLiteral("run-%1.csv").arg(stamp)
                         : QStringLiteral("run-%1-%2.csv").arg(stamp).arg(sequence);
}

bool isJournalFileName(const QString& fileName) {
    return journalNamePattern().match(fileName).hasMatch();
}

std::vector<AbandonedJournal> takeAbandonedJournals(const QString& folder) {
    std::vector<AbandonedJournal> found;
    const QDir dir(folder);
    for (const JournalName& name : journalsOldestFirst(folder)) {
        const QString path = dir.filePath(name.fileName);
        if (!QFile::exists(journalMarkPath(path)) || heldByARunningProgram(path)) {
            continue;
        }
        QFile journal(path);
        if (journal.open(QIODevice::ReadOnly)) {
            found.push_back(
                {path, QDateTime::fromString(name.stamp, kStampFormat), countPointLines(journal)});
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
    const std::vector<JournalName> oldestFirst = journalsOldestFirst(folder);
    const auto surplus = std::max<std::ptrdiff_t>(std::ssize(oldestFirst) - count, 0);
    for (auto name = oldestFirst.begin(); name != oldestFirst.begin() + surplus; ++name) {
        const QString path = dir.filePath(name->fileName);
        QFile::remove(path);
        QFile::remove(journalMarkPath(path));
    }
}

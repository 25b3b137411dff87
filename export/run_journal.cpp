// SPDX-License-Identifier: MIT
// A run's journal: the run's CSV rows appended as they are recorded.
#include "run_journal.h"

#include "exceptions.h"
#include "journal_folder.h"
#include "system_error_text.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

QString journalMarkPath(const QString& journalPath) {
    return journalPath + QStringLiteral(".open");
}

template <class Error> void RunJournal::fail(const QString& what, int error) {
    letFlushEnd();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    throw Error(what.arg(m_path) + QStringLiteral(": %1. The run goes on without a journal; its "
                                                  "points are kept in memory.")
                                       .arg(systemErrorText(error)));
}

void RunJournal::failToCreate(const QString& what, int error) {
    // The empty journal would only be taken for a run of no points.
    QFile::remove(m_path);
    fail<EFCreateError>(what, error);
}

RunJournal::~RunJournal() {
    close();
}

void RunJournal::create(const QString& folder, const QDateTime& start, Clock::TimePoint now,
                        std::string_view top, std::size_t channels) {
    close();
    m_channels = channels;
    m_line.assign(csvRowRoom(channels) + 2, '\0');
    if (!QDir().mkpath(folder)) {
        throw EFCreateError(QStringLiteral("Cannot create the journal folder %1; the run goes on "
                                           "without a journal.")
                                .arg(folder));
    }
    for (int sequence = 1; m_fd < 0; ++sequence) {
        m_path = QDir(folder).filePath(journalFileName(start, sequence));
        const QByteArray name = QFile::encodeName(m_path);
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (m_fd < 0 && errno != EEXIST) {
            fail<EFCreateError>(QStringLiteral("Cannot create the journal %1"), errno);
        }
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        failToCreate(QStringLiteral("Cannot lock the journal %1"), errno);
    }
    const QByteArray markName = QFile::encodeName(journalMarkPath(m_path));
    const int mark = ::open(markName.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (mark < 0) {
        failToCreate(QStringLiteral("Cannot create the journal %1"), errno);
    }
    ::close(mark);
    m_lastSync = now;
    try {
        writeAll<EFCreateError>(top, QStringLiteral("Cannot write the journal %1"));
    } catch (const EFCreateError&) {
        QFile::remove(m_path);
        QFile::remove(journalMarkPath(m_path));
        throw;
    }
}

template <class Error> void RunJournal::writeAll(std::string_view bytes, const QString& what) {
    const char* next = bytes.data();
    const char* const end = next + bytes.size();
    while (next < end) {
        const ssize_t written = ::write(m_fd, next, static_cast<std::size_t>(end - next));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail<Error>(what, errno);
        }
        next += written;
    }
}

void RunJournal::append(std::span<const double> cells, double timeSec, std::int64_t clockMs,
                        Clock::TimePoint now) {
    if (m_fd < 0) {
        return;
    }
    if (cells.size() != m_channels) {
        throw std::invalid_argument("a journal row has a cell for each of its channels");
    }
    char* end = putCsvRow(m_line.data(), m_times, clockMs, timeSec, cells);
    *end++ = '\r';
    *end++ = '\n';
    writeAll<EWriteError>({m_line.data(), static_cast<std::size_t>(end - m_line.data())},
                          QStringLiteral("Cannot write the journal %1"));
    if (m_flush.valid() && m_flush.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        finishFlush();
    }
    // A flush slower than the period is let finish rather than queued behind.
    if (now - m_lastSync >= kSyncPeriod && !m_flush.valid()) {
        m_lastSync = now;
        m_flush = std::async(std::launch::async,
                             [fd = m_fd] { return ::fdatasync(fd) == 0 ? 0 : errno; });
    }
}

void RunJournal::finishFlush() {
    if (!m_flush.valid()) {
        return;
    }
    if (const int error = m_flush.get(); error != 0) {
        fail<EWriteError>(QStringLiteral("Cannot write the journal %1"), error);
    }
}

void RunJournal::sync() {
    finishFlush();
    if (m_fd >= 0 && ::fdatasync(m_fd) != 0) {
        fail<EWriteError>(QStringLiteral("Cannot write the journal %1"), errno);
    }
}

void RunJournal::letFlushEnd() noexcept {
    if (m_flush.valid()) {
        m_flush.wait();
        m_flush = {};
    }
}

void RunJournal::close() noexcept {
    letFlushEnd();
    if (m_fd >= 0) {
        ::fdatasync(m_fd);
        ::close(m_fd);
        m_fd = -1;
    }
}

void RunJournal::endNormally() noexcept {
    if (!m_path.isEmpty()) {
        QFile::remove(journalMarkPath(m_path));
    }
}

void RunJournal::remove() noexcept {
    close();
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
        QFile::remove(journalMarkPath(m_path));
        m_path.clear();
    }
}

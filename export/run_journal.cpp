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

// Keeps a run on disk as it goes: create opens a new locked file with its mark, append writes rows
// straight to the descriptor, and periodic flushes run on threads of their own. The latest flush
// is held in m_flush; letting a journal go moves that future into a closing task in m_closing, so
// the descriptor is closed after the flushes that use it. A failed write or flush closes the
// journal and throws, after which append does nothing until create succeeds again. m_generation
// tells a late failure report which journal it belongs to.
QString journalMarkPath(const QString& journalPath) {
    return journalPath + QStringLiteral(".open");
}

namespace {

QString cannotWrite() {
    return QStringLiteral("Cannot write the journal %1");
}

QString journalFailure(const QString& what, const QString& path, int error) {
    return what.arg(path) + QStringLiteral(": %1. The run goes on without a journal; its points "
                                           "are kept in memory.")
                                .arg(systemErrorText(error));
}

} // namespace

int RunJournal::syncToDisk(int fd) {
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

RunJournal::RunJournal(DiskSync diskSync) : m_diskSync(std::move(diskSync)) {}

template <class Error> void RunJournal::fail(const QString& what, int error) {
    // The flush thread uses this same descriptor number, so it must end before the close;
    // otherwise the number could be reused for another file while the flush still runs on it.
    letFlushEnd();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    throw Error(journalFailure(what, m_path, error));
}

void RunJournal::failToCreate(const QString& what, int error) {
    // The empty journal would only be taken for a run of no points.
    QFile::remove(m_path);
    fail<EFCreateError>(what, error);
}

RunJournal::~RunJournal() {
    close();
    waitForDisk();
}

void RunJournal::create(const QString& folder, const QDateTime& start, Clock::TimePoint now,
                        std::string_view top, std::size_t channels) {
    // Lets go of the previous journal, which leaves m_fd at -1 as the loop below needs.
    close();
    ++m_generation;
    m_channels = channels;
    // The two extra bytes are for the "\r\n" that append puts after the row.
    m_line.assign(csvRowRoom(channels) + 2, '\0');
    if (!QDir().mkpath(folder)) {
        throw EFCreateError(QStringLiteral("Cannot create the journal folder %1; the run goes on "
                                           "without a journal.")
                                .arg(folder));
    }
    // A taken name (EEXIST) moves on to the next sequence number; another error leaves through
    // fail, so an unwritable folder does not loop forever.
    for (int sequence = 1; m_fd < 0; ++sequence) {
        m_path = QDir(folder).filePath(journalFileName(start, sequence));
        const QByteArray name = QFile::encodeName(m_path);
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (m_fd < 0 && errno != EEXIST) {
            fail<EFCreateError>(QStringLiteral("Cannot create the journal %1"), errno);
        }
    }
    // LOCK_NB turns a lock held elsewhere into an error at once instead of a wait.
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
        // When this throws, fail has already closed the descriptor, so just the two files remain
        // to be removed.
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
        // A write may take fewer bytes than asked: if 60 of 100 are taken, next moves on by 60 and
        // the following call asks for the other 40.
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
                          cannotWrite());
    // Collects a finished flush without waiting, so its error comes out of the first append after
    // it ended; the row itself is written by then.
    if (m_flush.valid() && m_flush.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        finishFlush();
    }
    // A flush slower than the period is let finish rather than queued behind.
    if (now - m_lastSync >= kSyncPeriod && !m_flush.valid()) {
        // The period counts from the start of a flush: if one started at 10 s takes 15 s, an
        // append at 20 s starts none, and one at 25 s or later collects it and starts the next.
        m_lastSync = now;
        m_flush =
            std::async(std::launch::async, [sync = m_diskSync, fd = m_fd] { return sync(fd); });
    }
}

void RunJournal::finishFlush() {
    if (!m_flush.valid()) {
        return;
    }
    // get waits for the result and leaves m_flush invalid, which lets append start another flush.
    if (const int error = m_flush.get(); error != 0) {
        fail<EWriteError>(cannotWrite(), error);
    }
}

void RunJournal::sync() {
    finishFlush();
    if (m_fd < 0) {
        return;
    }
    if (const int error = m_diskSync(m_fd); error != 0) {
        fail<EWriteError>(cannotWrite(), error);
    }
}

void RunJournal::syncInBackground(SyncFailed failed) {
    if (m_fd < 0) {
        return;
    }
    // The old flush moves into the lambda before m_flush is assigned; assigning over a valid
    // std::async future would block the caller until it ended.
    m_flush =
        std::async(std::launch::async, [this, previous = std::move(m_flush), sync = m_diskSync,
                                        fd = m_fd, path = m_path, generation = m_generation,
                                        failed = std::move(failed)]() mutable {
            // An earlier flush's error stands for the whole sync, and the disk is not tried again
            // after it.
            const int before = previous.valid() ? previous.get() : 0;
            const int error = before != 0 ? before : sync(fd);
            if (error != 0) {
                QMetaObject::invokeMethod(
                    &m_home,
                    [this, generation, failed = std::move(failed),
                     text = journalFailure(cannotWrite(), path, error)] {
                        // Runs later on m_home's thread, when the journal may already be another
                        // one; hence the generation captured at the request.
                        finalSyncFailed(generation, text, failed);
                    },
                    Qt::QueuedConnection);
            }
            return error;
        });
}

void RunJournal::finalSyncFailed(std::uint64_t generation, const QString& text,
                                 const SyncFailed& failed) {
    // The journal it was told of is closed, as any journal that cannot be written; a newer one
    // is left alone.
    if (generation == m_generation) {
        putAside(false);
    }
    if (failed) {
        failed(std::make_exception_ptr(EWriteError(text)));
    }
}

void RunJournal::letFlushEnd() noexcept {
    if (m_flush.valid()) {
        m_flush.wait();
        m_flush = {};
    }
}

void RunJournal::putAside(bool synced) noexcept {
    // Finished closings are dropped here so that the list does not grow with each journal;
    // destroying an unfinished one would wait for it.
    std::erase_if(m_closing, [](const std::future<void>& closing) {
        return closing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (m_fd < 0) {
        return;
    }
    const int fd = m_fd;
    // Cleared before the closing task starts, so isOpen is false at once although the file is
    // still being synced.
    m_fd = -1;
    try {
        m_closing.push_back(std::async(
            std::launch::async, [previous = std::move(m_flush), sync = m_diskSync, fd, synced] {
                if (previous.valid()) {
                    previous.wait();
                }
                if (synced) {
                    sync(fd);
                }
                ::close(fd);
            }));
    } catch (const std::system_error&) {
        // No thread to be had: let go of here rather than left open.
        ::close(fd);
    }
}

void RunJournal::close() noexcept {
    putAside(true);
}

void RunJournal::endNormally() noexcept {
    if (!m_path.isEmpty()) {
        QFile::remove(journalMarkPath(m_path));
    }
}

void RunJournal::remove() noexcept {
    // Its points are in a file of the operator's: nothing of it is synced any more.
    putAside(false);
    // The path outlives close, so a closed journal can still be deleted; clearing it makes a
    // second call do nothing.
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
        QFile::remove(journalMarkPath(m_path));
        m_path.clear();
    }
}

void RunJournal::waitForDisk() noexcept {
    letFlushEnd();
    for (const std::future<void>& closing : m_closing) {
        closing.wait();
    }
    m_closing.clear();
}

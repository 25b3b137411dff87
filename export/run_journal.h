// SPDX-License-Identifier: MIT
// A run's journal: the run as CSV with times, its header lines known at the start and each point's
// row appended as it is recorded, so a run outlives the program with its times and unit. Beside it,
// an empty mark file (the journal's name plus ".open") says that the program writing it has not
// ended normally yet.
#pragma once

#include "clock.h"
#include "csv_row.h"
#include "iso_time.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <span>
#include <string_view>
#include <vector>

class RunJournal {
public:
    // Writes what the system holds of the journal descriptor to the disk: fdatasync, errno when it
    // fails, 0 otherwise. Tests hand in a slow or failing disk.
    using DiskSync = std::function<int(int fd)>;
    // A final sync that failed, told on the thread that asked for it.
    using SyncFailed = std::function<void(std::exception_ptr error)>;

    explicit RunJournal(DiskSync diskSync = syncToDisk);
    // Waits for the syncs and closes under way: the program's end waits for its journal to be on
    // the disk.
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // Creates the folder, a new journal in it named by the run's local start and its mark, and
    // holds the journal locked so that another instance never takes it for abandoned. A name
    // that is taken is never reused: the journal gets the next free "-2", "-3", ..., created
    // exclusively, so no run's journal is ever emptied by another run. `top` (the CSV's header
    // block and column row, csvTop) is its first lines, and each row has a cell for each of its
    // `channels`. Throws EFCreateError when the folder, the journal, its lock or its mark cannot
    // be had or its top cannot be written; nothing is left open then.
    void create(const QString& folder, const QDateTime& start, Clock::TimePoint now,
                std::string_view top, std::size_t channels = 1);
    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

    // Writes the point's row at once, a cell per channel (NaN where a channel has no number), and
    // syncs it to the disk at most every kSyncPeriod, on a thread of its own: a disk that takes
    // tens of milliseconds to flush never holds the caller. Throws EWriteError when the row
    // cannot be written whole, or the last flush failed; the journal is then closed. Another number
    // of cells than its channels is a caller's mistake: std::invalid_argument.
    void append(std::span<const double> cells, double timeSec, std::int64_t clockMs,
                Clock::TimePoint now);
    // The row of a run of one meter.
    void append(double sample, double timeSec, std::int64_t clockMs, Clock::TimePoint now) {
        append(std::span(&sample, 1), timeSec, clockMs, now);
    }
    // Syncs what was written to the disk, as at the end of a run, once the flush under way is
    // done, and waits for it: for the command line, which ends when its run does. Throws
    // EWriteError.
    void sync();
    // The same sync, on a thread of its own after the flush under way: a disk that takes tens of
    // milliseconds or more to flush never holds the window. When it fails, the journal is closed
    // and `failed` is told the EWriteError from this thread's event loop.
    void syncInBackground(SyncFailed failed);
    // Syncs and closes the journal, keeping it and its mark, on a thread of its own after what is
    // under way. The journal stays locked until it is on the disk, so no other instance takes it
    // for abandoned before. Never throws.
    void close() noexcept;
    // Removes the mark: the points left in the journal were given up by the operator.
    void endNormally() noexcept;
    // Deletes the journal with its mark; its descriptor is let go after what is under way.
    void remove() noexcept;
    // Waits for every sync and close under way.
    void waitForDisk() noexcept;

    static int syncToDisk(int fd);

    static constexpr std::chrono::seconds kSyncPeriod{10};

private:
    // Closes the journal and throws `Error` with the system's reason.
    template <class Error> [[noreturn]] void fail(const QString& what, int error);
    // Undoes a creation that could not be completed, then fails with EFCreateError.
    [[noreturn]] void failToCreate(const QString& what, int error);
    // Lets the descriptor go on a thread of its own once what is under way is done, synced to the
    // disk first when `synced`.
    void putAside(bool synced) noexcept;
    // A final sync of the journal `generation` failed; told on the journal's own thread.
    void finalSyncFailed(std::uint64_t generation, const QString& text, const SyncFailed& failed);

    DiskSync m_diskSync;
    QString m_path;
    int m_fd = -1;
    // Which journal the descriptor is: a new one each time one is created.
    std::uint64_t m_generation = 0;
    Clock::TimePoint m_lastSync{};
    // The flush under way, if any: its errno, 0 once it succeeded. The descriptor is closed only
    // after it is done.
    std::future<int> m_flush;
    // The journals let go of and not yet closed, each after the flushes before it.
    std::vector<std::future<void>> m_closing;
    // Where a final sync's failure is told: on the thread the journal is used from.
    QObject m_home;
    // Waits for the flush under way, if any; its failure fails the journal with EWriteError.
    void finishFlush();
    // Waits for the flush under way, if any, whatever came of it, before the descriptor goes.
    void letFlushEnd() noexcept;
    // Writes the bytes whole, or fails with `Error`.
    template <class Error> void writeAll(std::string_view bytes, const QString& what);

    LocalIsoTimes m_times;
    // Room for a row of its channels and its line end, had once at creation.
    std::vector<char> m_line;
    std::size_t m_channels = 0;
};

// The mark of the journal at `journalPath`.
QString journalMarkPath(const QString& journalPath);

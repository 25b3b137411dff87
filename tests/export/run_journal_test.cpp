// SPDX-License-Identifier: MIT
// The run journal: the run's CSV as points come, its mark, and the disk refusing it.
#include "run_journal.h"

#include "csv_file.h"
#include "exceptions.h"
#include "file_size_limit.h"
#include "journal_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <condition_variable>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace run_journal_test {
namespace {

// The appends in these tests pass the same point as create, so on this clock no time goes by
// during a test, whatever running time a point claims.
const Clock::TimePoint kStart{std::chrono::hours(1)};
// Local time, without an offset. The journal takes its file name from it to the second, here
// run-20260314-092653.csv, which lets tests below foretell the path.
const QDateTime kStartedAt(QDate(2026, 3, 14), QTime(9, 26, 53));
const std::int64_t kStartedMs = kStartedAt.toMSecsSinceEpoch();
// The header line and column row of one meter, with CRLF ends. It goes with the calls of create
// that give no column count and the appends that give a single number.
constexpr std::string_view kTop = "# unit: mW\r\ntime,elapsed_s,power_mW\r\n";

// GoogleTest makes a new fixture for each test, so each starts with an empty folder and the same
// start time gives the same file name again. The folder is a member and so outlives the journals,
// which are locals of the test body.
class Journal : public testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A file that cannot be opened gives a text no journal holds rather than an empty array, so
    // that a lost file is not taken for an empty one in a comparison.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    QTemporaryDir m_dir;
};

TEST_F(Journal, GrowsByTheCsvRowOfEachPointAsItComes) {
    const std::vector<double> times{0.0, 0.4, 0.81, 3600.005};
    // The clock shows a pause of a minute before the last point.
    const std::vector<std::int64_t> clock{kStartedMs, kStartedMs + 400, kStartedMs + 810,
                                          kStartedMs + 3'660'005};
    // NaN marks a cell with no number, which the CSV leaves empty.
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> samples{200.8, 0.000123, 1e9, -3.5};
    const std::vector<double> inWatts{0.2, kNone, 0.25, 1e-7};
    const std::vector<double> ratio{0.1, kNone, kNone, 2.5e-6};
    const struct {
        const char* what;
        std::vector<CsvHeaderLine> header;
        // The cells are views of the vectors above, which therefore have to outlive this table.
        std::vector<CsvChannel> channels;
    } cases[] = {
        {"one meter", {{"unit", "mW"}}, {{"power_mW", samples}}},
        {"two meters and their ratio, with empty cells",
         {{"power_COM1_mW.unit", "mW"}, {"power_COM3_W.unit", "W"}, {"ratio", "COM3/COM1"}},
         {{"power_COM1_mW", samples}, {"power_COM3_W", inWatts}, {"ratio_COM3_COM1_pct", ratio}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> columns;
        for (const CsvChannel& channel : c.channels) {
            columns.push_back(channel.column);
        }
        const std::string top = csvTop(c.header, columns);
        RunJournal journal;
        journal.create(m_dir.path(), kStartedAt, kStart, top, columns.size());
        const QString journalPath = journal.path();
        EXPECT_TRUE(journalPath.endsWith(QStringLiteral(".csv")));
        // create writes the top as it is given and has it in the file at once, before the first
        // point comes.
        EXPECT_EQ(contents(journalPath), QByteArray(top.data(), qsizetype(top.size())));
        // The journal is read while it is still open and after each point, so a row held back in a
        // buffer until close would show as a difference at the first point.
        for (std::size_t i = 0; i < times.size(); ++i) {
            std::vector<double> row;
            std::vector<CsvChannel> savedChannels;
            for (const CsvChannel& channel : c.channels) {
                row.push_back(channel.cells[i]);
                // The first i + 1 cells are the run as it stands after this point: at i = 2 the
                // saved file is written anew with three rows.
                savedChannels.push_back({channel.column, channel.cells.first(i + 1)});
            }
            journal.append(row, times[i], clock[i], kStart);
            // What a saved CSV holds below its header block, row for row.
            const QString saved = path(QStringLiteral("saved.csv"));
            writeCsvFile(saved, c.header, savedChannels, std::span(times).first(i + 1),
                         std::span(clock).first(i + 1));
            ASSERT_EQ(contents(journalPath), contents(saved)) << "after point " << i + 1;
        }
        // The row has one cell more than the columns given to create: two for one meter, four for
        // the two meters and their ratio. It must be refused, as its cells would not match the
        // column row.
        EXPECT_THROW(journal.append(std::vector<double>(columns.size() + 1, 1.0), 4000.0,
                                    kStartedMs, kStart),
                     std::invalid_argument)
            << "a row of another table";
        journal.remove();
    }
    EXPECT_EQ(csvTop(cases[0].header, std::vector<std::string>{"power_mW"}), kTop)
        << "one meter's journal starts as it always has";
}

TEST_F(Journal, ItsMarkSaysWhetherTheProgramEndedNormally) {
    const struct {
        const char* ending;
        // A pointer to the member function lets one loop body try each way of ending a journal.
        void (RunJournal::*end)();
        bool journalKept;
        bool markKept;
    } endings[] = {
        {"closed", &RunJournal::close, true, true},
        {"ended normally", &RunJournal::endNormally, true, false},
        {"removed", &RunJournal::remove, false, false},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.ending);
        RunJournal journal;
        journal.create(m_dir.path(), kStartedAt, kStart, kTop);
        const QString journalPath = journal.path();
        // The mark is a file beside the journal with .open added to its name. It stays after
        // close, and takeAbandonedJournals then finds the journal. endNormally takes away the mark
        // but keeps the points, and remove takes away both.
        const QString mark = journalPath + QStringLiteral(".open");
        EXPECT_TRUE(QFile::exists(mark));
        journal.append(1.0, 0.0, kStartedMs, kStart);
        (journal.*ending.end)();
        EXPECT_EQ(QFile::exists(journalPath), ending.journalKept);
        EXPECT_EQ(QFile::exists(mark), ending.markKept);
    }
}

TEST_F(Journal, ADiskThatTakesNoMoreStopsItWithTheReason) {
    RunJournal journal;
    journal.create(m_dir.path(), kStartedAt, kStart, kTop);
    try {
        // create has to come before the limit, because it writes the top itself. The limit is a
        // local of the try block, so it is gone by the time the handler runs.
        const FileSizeLimit full(0);
        journal.append(200.8, 0.0, kStartedMs, kStart);
        FAIL() << "a full disk took the line";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Cannot write the journal " + journal.path() +
                                   ": File too large. The run goes on without a journal; its "
                                   "points are kept in memory.");
    }
    // The failed append closes the journal before it throws. The caller is told once, and later
    // appends return without an error, so a run can go on handing over its points.
    EXPECT_FALSE(journal.isOpen());
    EXPECT_NO_THROW(journal.append(200.8, 0.4, kStartedMs, kStart))
        << "a stopped journal takes nothing";
}

TEST_F(Journal, AFolderThatCannotBeMadeRefusesTheJournal) {
    const QString notAFolder = path(QStringLiteral("file"));
    // The temporary QFile closes at the end of the statement and leaves an empty regular file. A
    // folder below a regular file cannot be made whatever rights the user has, so the test does
    // not hang on permissions.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    RunJournal journal;
    EXPECT_THROW(
        journal.create(notAFolder + QStringLiteral("/laserpower"), kStartedAt, kStart, kTop),
        EFCreateError);
    EXPECT_FALSE(journal.isOpen());
}

TEST_F(Journal, AJournalInUseIsNeverTakenForAbandoned) {
    RunJournal running;
    running.create(m_dir.path(), kStartedAt, kStart, kTop);
    running.append(200.8, 0.0, kStartedMs, kStart);
    // The journal and the search are in the same process here, so the lock has to hold within one
    // process too.
    EXPECT_TRUE(takeAbandonedJournals(m_dir.path()).empty());
    running.close();
    // Locked until it is on the disk.
    running.waitForDisk();
    // The search also claims what it finds, which is why the second call below comes back empty.
    const std::vector<AbandonedJournal> found = takeAbandonedJournals(m_dir.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].points, 1);
    EXPECT_EQ(found[0].start, QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)));
    EXPECT_TRUE(takeAbandonedJournals(m_dir.path()).empty()) << "told once";
}

TEST_F(Journal, ARunStartedInTheSameSecondGetsANewNameAndEmptiesNoOtherJournal) {
    std::vector<std::unique_ptr<RunJournal>> runs;
    for (int i = 0; i < 3; ++i) {
        runs.push_back(std::make_unique<RunJournal>());
        runs.back()->create(m_dir.path(), kStartedAt, kStart, kTop);
        // The values 200, 201 and 202 tell the three journals apart afterwards.
        runs.back()->append(200.0 + i, 0.0, 0, kStart);
        if (i == 0) {
            runs.back()->close(); // a closed journal's name is as taken as an open one's
        }
    }
    // The first journal has the plain name and the next ones count from 2.
    EXPECT_EQ(runs[0]->path(), path(QStringLiteral("run-20260314-092653.csv")));
    EXPECT_EQ(runs[1]->path(), path(QStringLiteral("run-20260314-092653-2.csv")));
    EXPECT_EQ(runs[2]->path(), path(QStringLiteral("run-20260314-092653-3.csv")));
    // Each file must still end in its own row, so a later create has not emptied it. The check
    // starts at the running time and leaves the clock cell out.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(contents(runs[std::size_t(i)]->path())
                        .endsWith(",0.000," + QByteArray::number(200 + i) + "\r\n"));
    }
}

TEST_F(Journal, AJournalWhoseMarkCannotBeMadeIsNotLeftBehind) {
    // Where the mark should go, something that is no file.
    const QString journalPath = path(QStringLiteral("run-20260314-092653.csv"));
    // A folder at the mark's path makes opening the mark for writing fail, while the journal file
    // itself can be made. create must then take that file away again.
    ASSERT_TRUE(QDir().mkpath(journalMarkPath(journalPath)));
    RunJournal journal;
    try {
        journal.create(m_dir.path(), kStartedAt, kStart, kTop);
        FAIL() << "a journal without its mark was taken";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create the journal " + journalPath +
                                   ": Is a directory. The run goes on without a journal; its "
                                   "points are kept in memory.");
    }
    EXPECT_FALSE(journal.isOpen());
    EXPECT_FALSE(QFile::exists(journalPath)) << "an empty journal would be told as a lost run";
}

// A disk whose syncs wait until it is let go (at the latest after a few seconds, so that a
// journal that waits for it in the caller's thread ends the test rather than hanging it), each
// then answering `error`.
class HeldDisk {
public:
    // An error of 0 is a sync that succeeds, and another value is the errno it fails with.
    explicit HeldDisk(int error = 0) : m_error(error) {}

    // The function returned keeps a pointer to this object, so the disk must outlive the journal
    // that syncs through it. The tests declare the disk first, so it is destroyed last.
    RunJournal::DiskSync sync() {
        return [this](int) {
            std::unique_lock lock(m_mutex);
            ++m_started;
            // Wakes syncStarted. The two waits share one condition variable but look for different
            // things, hence notify_all.
            m_changed.notify_all();
            // The wait lets go of the mutex, so letGo and synced can be called meanwhile. After
            // letGo a further sync passes straight through but is still counted.
            m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_free; });
            ++m_synced;
            return m_error;
        };
    }
    void letGo() {
        const std::scoped_lock lock(m_mutex);
        m_free = true;
        m_changed.notify_all();
    }
    bool syncStarted() {
        std::unique_lock lock(m_mutex);
        // A journal that starts no sync makes this false after two seconds rather than hanging the
        // test.
        return m_changed.wait_for(lock, std::chrono::seconds(2), [this] { return m_started > 0; });
    }
    int synced() {
        const std::scoped_lock lock(m_mutex);
        return m_synced;
    }

private:
    // Guards the flag and the two counters, which the syncing thread and the test both use. The
    // error is set once in the constructor.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_error;
    bool m_free = false;
    int m_started = 0;
    int m_synced = 0;
};

TEST_F(Journal, TheRunsFinalSyncLeavesTheCallerFreeAndAFailureIsToldFromTheEventLoop) {
    const struct {
        const char* disk;
        int error;
        bool told;
    } cases[] = {{"a disk that takes it", 0, false}, {"a disk that fails", EIO, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disk);
        HeldDisk disk(c.error);
        // Declared after the disk, whose address its sync function holds.
        RunJournal journal(disk.sync());
        journal.create(m_dir.path(), kStartedAt, kStart, kTop);
        journal.append(200.8, 0.0, kStartedMs, kStart);
        std::vector<QString> told;
        // The error comes as an exception_ptr and is thrown again to learn its type. The callback
        // runs in this thread's event loop, so the vector needs no lock.
        journal.syncInBackground([&told](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const EWriteError& e) {
                told.push_back(e.Message());
            }
        });
        ASSERT_TRUE(disk.syncStarted());
        // Still 0 while the disk is held. Had syncInBackground waited in this thread, the hold
        // would have run out and the count would be 1.
        EXPECT_EQ(disk.synced(), 0) << "the caller waited for the disk";
        disk.letGo();
        // Waits for the disk's answer but does not deliver it: the failure stays queued until
        // processEvents below.
        journal.waitForDisk();
        EXPECT_TRUE(told.empty()) << "told outside the event loop";
        QCoreApplication::processEvents();
        EXPECT_EQ(told.size(), c.told ? 1u : 0u);
        if (c.told && !told.empty()) {
            EXPECT_EQ(told.front(), "Cannot write the journal " + journal.path() +
                                        ": Input/output error. The run goes on without a journal; "
                                        "its points are kept in memory.");
        }
        EXPECT_EQ(journal.isOpen(), !c.told) << "a journal that cannot be synced is closed";
        journal.remove();
    }
}

TEST_F(Journal, IsLetGoBesideTheCallerAndTakenForAbandonedOnlyOnceItIsOnTheDisk) {
    const struct {
        const char* ending;
        void (RunJournal::*end)();
        bool kept;
        int syncs;
    } endings[] = {
        {"closed with points unsaved", &RunJournal::close, true, 1},
        {"removed, its points saved", &RunJournal::remove, false, 0},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.ending);
        HeldDisk disk;
        RunJournal journal(disk.sync());
        journal.create(m_dir.path(), kStartedAt, kStart, kTop);
        const QString journalPath = journal.path();
        journal.append(200.8, 0.0, kStartedMs, kStart);
        (journal.*ending.end)();
        // The journal counts as closed at once, although after close its sync is still held by the
        // disk.
        EXPECT_FALSE(journal.isOpen());
        EXPECT_EQ(disk.synced(), 0) << "the caller waited for the disk";
        EXPECT_EQ(QFile::exists(journalPath), ending.kept);
        EXPECT_EQ(QFile::exists(journalMarkPath(journalPath)), ending.kept);
        // After close the journal and its mark are both there, and only the lock keeps the journal
        // from being found. After remove there is nothing to find.
        EXPECT_TRUE(takeAbandonedJournals(m_dir.path()).empty())
            << "told as a lost run before it is on the disk";
        disk.letGo();
        journal.waitForDisk();
        // A removed journal is not synced, since nothing of it is to be kept.
        EXPECT_EQ(disk.synced(), ending.syncs);
        EXPECT_EQ(takeAbandonedJournals(m_dir.path()).size(), ending.kept ? 1u : 0u);
        // Clears the folder for the next case, which starts in the same second. After remove the
        // file is already gone and the call just returns false.
        QFile::remove(journalPath);
    }
}

} // namespace
} // namespace run_journal_test

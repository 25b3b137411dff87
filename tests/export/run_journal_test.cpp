// SPDX-License-Identifier: MIT
// The run journal: the data file's lines as points come, its mark, and the disk refusing it.
#include "run_journal.h"

#include "data_file.h"
#include "exceptions.h"
#include "journal_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

const Clock::TimePoint kStart{std::chrono::hours(1)};

class Journal : public testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Journal, GrowsByTheDataFileLineOfEachPointAsItComes) {
    const struct {
        std::uint16_t intervalSec;
        std::vector<double> samples;
        std::vector<double> times;
    } runs[] = {
        {0, {200.8, 0.000123, 1e9, -3.5}, {0.0, 0.4, 0.81, 3600.005}},
        {60, {200.8, 0.000123, 1e9, -3.5}, {0.0, 60.0, 180.0, 2147483580.0}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.intervalSec);
        const QString journalPath = path(QStringLiteral("run-%1.txt").arg(run.intervalSec));
        RunJournal journal;
        journal.open(journalPath, kStart);
        for (std::size_t i = 0; i < run.samples.size(); ++i) {
            journal.append(run.samples[i], run.times[i], run.intervalSec, kStart);
            const QString saved = path(QStringLiteral("saved.txt"));
            writeDataFile(saved, std::span(run.samples).first(i + 1),
                          std::span(run.times).first(i + 1), run.intervalSec);
            ASSERT_EQ(contents(journalPath), contents(saved)) << "after point " << i + 1;
        }
    }
}

TEST_F(Journal, ItsMarkSaysWhetherTheProgramEndedNormally) {
    const QString journalPath = path(QStringLiteral("run-20260314-092653.txt"));
    const QString mark = journalPath + QStringLiteral(".open");
    const struct {
        const char* ending;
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
        journal.open(journalPath, kStart);
        EXPECT_TRUE(QFile::exists(mark));
        journal.append(1.0, 0.0, 0, kStart);
        (journal.*ending.end)();
        EXPECT_EQ(QFile::exists(journalPath), ending.journalKept);
        EXPECT_EQ(QFile::exists(mark), ending.markKept);
    }
}

TEST_F(Journal, AFullDiskStopsItWithTheReason) {
    const QString journalPath = path(QStringLiteral("run-full.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), journalPath));
    RunJournal journal;
    journal.open(journalPath, kStart);
    try {
        journal.append(200.8, 0.0, 0, kStart);
        FAIL() << "a full disk took the line";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Cannot write the journal " + journalPath +
                                   ": No space left on device. The run goes on without a "
                                   "journal; its points are kept in memory.");
    }
    EXPECT_FALSE(journal.isOpen());
    EXPECT_NO_THROW(journal.append(200.8, 0.4, 0, kStart)) << "a stopped journal takes nothing";
}

TEST_F(Journal, AFolderThatCannotBeMadeRefusesTheJournal) {
    const QString notAFolder = path(QStringLiteral("file"));
    QFile(notAFolder).open(QIODevice::WriteOnly);
    RunJournal journal;
    EXPECT_THROW(journal.open(notAFolder + QStringLiteral("/laserpower/run-1.txt"), kStart),
                 EFCreateError);
    EXPECT_FALSE(journal.isOpen());
}

TEST_F(Journal, AJournalInUseIsNeverTakenForAbandoned) {
    RunJournal running;
    running.open(path(QStringLiteral("run-20260314-092653.txt")), kStart);
    running.append(200.8, 0.0, 0, kStart);
    EXPECT_TRUE(takeAbandonedJournals(m_dir.path()).empty());
    running.close();
    const std::vector<AbandonedJournal> found = takeAbandonedJournals(m_dir.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].points, 1);
    EXPECT_EQ(found[0].start, QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)));
    EXPECT_TRUE(takeAbandonedJournals(m_dir.path()).empty()) << "told once";
}

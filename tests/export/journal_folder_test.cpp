// SPDX-License-Identifier: MIT
// The journal folder: where it is, the journals' names, the notice of a lost run, and the ten
// newest kept.
#include "journal_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace journal_folder_test {
namespace {

TEST(JournalFolder, IsTheStateHomeOrItsDefault) {
    // The variable belongs to the whole process, so it is put back at the end for the tests that
    // follow.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    const QString fallback = QDir::homePath() + QStringLiteral("/.local/state/laserpower");
    const struct {
        const char* stateHome;
        QString folder;
    } cases[] = {
        {"/var/tmp/state", QStringLiteral("/var/tmp/state/laserpower")},
        {"", fallback},
        {"relative/state", fallback}, // only an absolute path counts
    };
    // The checks in this loop are not fatal, so a failing case still reaches the line that
    // restores the variable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stateHome);
        qputenv("XDG_STATE_HOME", c.stateHome);
        EXPECT_EQ(journalFolder(), c.folder);
    }
    // A variable that was unset comes back as an empty one, which journalFolder treats alike, as
    // the second case shows.
    qputenv("XDG_STATE_HOME", saved);
}

TEST(JournalFolder, NamesAJournalByItsRunsLocalStartAndItsTurnWithinTheSecond) {
    const QDateTime start(QDate(2026, 1, 2), QTime(3, 4, 5));
    // The first run of a second has no number; later ones count from 2, without leading zeros.
    // Sorted as plain text, "-10" would therefore come before "-2".
    EXPECT_EQ(journalFileName(start), "run-20260102-030405.csv");
    EXPECT_EQ(journalFileName(start, 2), "run-20260102-030405-2.csv");
    EXPECT_EQ(journalFileName(start, 10), "run-20260102-030405-10.csv");
}

TEST(JournalFolder, TellsWhereALostRunsPointsAre) {
    // The notice takes path, start and count from the struct, so no such file has to exist.
    const AbandonedJournal journal{QStringLiteral("/home/op/.local/state/laserpower/run-1.txt"),
                                   QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5)), 4321};
    EXPECT_EQ(abandonedJournalNotice(journal),
              "The run started at 2026-01-02 13:04:05 ended without being saved; its 4321 points "
              "are in /home/op/.local/state/laserpower/run-1.txt.");
}

TEST(JournalFolder, FindsOnlyMarkedJournalsAndCountsTheirLines) {
    QTemporaryDir dir;
    // ASSERT_TRUE in a lambda leaves only the lambda, so a file that cannot be opened is reported
    // and the test goes on.
    const auto put = [&](const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // A journal written as CSV counts its rows, not its header lines; one an earlier version wrote
    // as a data file counts its lines.
    put("run-20260102-030405.csv", "# unit: mW\r\ntime,elapsed_s,power_mW\r\n"
                                   "2026-01-02T03:04:05.400+01:00,0.000,1\r\n"
                                   "2026-01-02T03:04:05.800+01:00,0.400,-2\r\n");
    // The empty file with ".open" added to the journal's name is the mark of a run that has not
    // ended normally.
    put("run-20260102-030405.csv.open", "");
    put("run-20260102-020000.txt", "0.00    1 \r\n");
    put("run-20260102-020000.txt.open", "");
    put("run-20260101-000000.csv", "2026-01-01T00:00:00.400+01:00,0.000,1\r\n"); // ended normally
    put("run-20260103-000000.csv.open", ""); // a mark without its journal
    // The result runs from the oldest to the newest, although the newer journal was written first
    // here.
    const std::vector<AbandonedJournal> found = takeAbandonedJournals(dir.path());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path, dir.filePath("run-20260102-020000.txt"));
    EXPECT_EQ(found[0].points, 1);
    EXPECT_EQ(found[1].path, dir.filePath("run-20260102-030405.csv"));
    // Four lines less the unit line and the column names leave two points.
    EXPECT_EQ(found[1].points, 2);
    // The marks of the two journals found are gone but the journals remain. The mark without a
    // journal is neither reported nor removed. entryList sorts by name, which sets the order of
    // the expected list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({"run-20260101-000000.csv", "run-20260102-020000.txt",
                           "run-20260102-030405.csv", "run-20260103-000000.csv.open"}));
}

TEST(JournalFolder, KeepsTheNewestJournalsAndTheirMarks) {
    QTemporaryDir dir;
    // Hours start at 10 so that hour * 10000 has the six digits of a time: 10 gives 100000, while
    // 9 would give only 90000.
    for (int hour = 10; hour < 14; ++hour) {
        const QString name = QStringLiteral("run-20260102-%1.txt").arg(hour * 10000);
        // The temporary QFile creates an empty file and closes it at the end of the statement.
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
        QFile(dir.filePath(name + ".open")).open(QIODevice::WriteOnly);
    }
    QFile(dir.filePath("notes.txt")).open(QIODevice::WriteOnly);
    keepNewestJournals(dir.path(), 2);
    // The two oldest journals went together with their marks. notes.txt is not a journal, so it is
    // neither deleted nor counted among the two to keep.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({"notes.txt", "run-20260102-120000.txt", "run-20260102-120000.txt.open",
                           "run-20260102-130000.txt", "run-20260102-130000.txt.open"}));
}

TEST(JournalFolder, RunsOfTheSameSecondCountInTheOrderTheyStarted) {
    QTemporaryDir dir;
    // The names are created out of order, and with both 9 and 10, to tell counting from sorting by
    // text. By text "-10" would precede "-2", and all numbered names would precede the plain one,
    // because "-" sorts before ".".
    for (const char* name :
         {"run-20260102-120000.txt", "run-20260102-120000-2.txt", "run-20260102-120000-9.txt",
          "run-20260102-120000-10.txt", "run-20260102-115959.txt"}) {
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
        QFile(dir.filePath(QString::fromLatin1(name) + ".open")).open(QIODevice::WriteOnly);
    }
    std::vector<QString> toldInOrder;
    for (const AbandonedJournal& journal : takeAbandonedJournals(dir.path())) {
        toldInOrder.push_back(QFileInfo(journal.path).fileName());
    }
    EXPECT_EQ(toldInOrder,
              std::vector<QString>({"run-20260102-115959.txt", "run-20260102-120000.txt",
                                    "run-20260102-120000-2.txt", "run-20260102-120000-9.txt",
                                    "run-20260102-120000-10.txt"}));
    // Taking the journals above removed their marks, so only the journals themselves are left to
    // thin out.
    keepNewestJournals(dir.path(), 2);
    // The listing puts 10 before 9 because QDir sorts by text; it says nothing about which run is
    // newer.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({"run-20260102-120000-10.txt", "run-20260102-120000-9.txt"}));
}

} // namespace
} // namespace journal_folder_test

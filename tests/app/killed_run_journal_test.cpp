// SPDX-License-Identifier: MIT
// A run killed part-way: its journal holds every point recorded up to a second before the kill,
// each as its CSV row with its running time and value as recorded.
#include "csv_row.h"
#include "headless_program.h"
#include "meter_simulator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace killed_run_journal_test {
namespace {

struct PrintedPoint {
    double timeSec;
    double value;
    qint64 seenAtMs; // when the test read it
};

// The rows a CSV gives the points: their running times with three decimals and their values.
QList<QByteArray> rowEndsOf(const std::vector<PrintedPoint>& points) {
    QList<QByteArray> rows;
    for (const PrintedPoint& point : points) {
        // Built up in place: g++ 12 at -O3 takes a comma added to a string for an overflow.
        std::string row(1, ',');
        row += elapsedSeconds(point.timeSec);
        row += ',';
        row += shortestNumber(point.value);
        row += '\r';
        rows << QByteArray::fromStdString(row);
    }
    return rows;
}

TEST(KilledRun, ItsJournalHoldsEveryPointRecordedASecondBeforeTheKill) {
    QTemporaryDir portsDir;
    QTemporaryDir stateHome;
    MeterSimulator meter(SimOptions::deterministic());
    meter.linkAs(portsDir.path().toStdString(), 1);

    QProcess program;
    QProcessEnvironment stateFolder;
    stateFolder.insert(QStringLiteral("XDG_STATE_HOME"), stateHome.path());
    startHeadless(program, QStringLiteral(LASERPOWER_PORT_HOLDER),
                  {portsDir.path(), QStringLiteral("record")}, stateFolder);
    ASSERT_TRUE(program.waitForReadyRead(10'000)) << program.readAllStandardError().data();
    ASSERT_EQ(program.readLine().trimmed(), "open");

    // Points come every 400 ms; the kill comes more than a second after the fifth.
    std::vector<PrintedPoint> printed;
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 killAtMs = -1;
    while (killAtMs < 0 || elapsed.elapsed() < killAtMs) {
        ASSERT_TRUE(program.waitForReadyRead(5'000)) << program.readAllStandardError().data();
        while (program.canReadLine()) {
            const QList<QByteArray> fields = program.readLine().trimmed().split(' ');
            ASSERT_EQ(fields.size(), 3);
            ASSERT_EQ(fields[0].toULongLong(), printed.size() + 1);
            printed.push_back({fields[1].toDouble(), fields[2].toDouble(), elapsed.elapsed()});
        }
        if (killAtMs < 0 && printed.size() >= 5) {
            killAtMs = printed.back().seenAtMs + 1'200;
        }
    }
    ::kill(pid_t(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(10'000));
    ASSERT_EQ(program.exitStatus(), QProcess::CrashExit);
    const qint64 killedAtMs = elapsed.elapsed();

    const QStringList journals = QDir(stateHome.path() + QStringLiteral("/laserpower"))
                                     .entryList({QStringLiteral("run-*.csv")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    ASSERT_TRUE(QFile::exists(stateHome.path() + "/laserpower/" + journals.front() + ".open"))
        << "a killed run is marked as lost";
    QFile journalFile(stateHome.path() + "/laserpower/" + journals.front());
    ASSERT_TRUE(journalFile.open(QIODevice::ReadOnly));
    const QByteArray journal = journalFile.readAll();

    std::vector<PrintedPoint> early;
    for (const PrintedPoint& point : printed) {
        if (point.seenAtMs <= killedAtMs - 1'000) {
            early.push_back(point);
        }
    }
    ASSERT_GE(early.size(), 5u);
    EXPECT_EQ(early.front().value, 200.8) << "the simulated meter's reading";
    QList<QByteArray> rows;
    for (const QByteArray& line : journal.split('\n')) {
        if (!line.isEmpty() && line.front() >= '0' && line.front() <= '9') {
            rows << line.mid(line.indexOf(','));
        }
    }
    EXPECT_TRUE(journal.startsWith("# program: laserpower ")) << journal.toStdString();
    const QList<QByteArray> earlyRows = rowEndsOf(early);
    EXPECT_EQ(rows.mid(0, earlyRows.size()), earlyRows) << journal.toStdString();
    // A point is written before it is printed; at most the one being printed may follow.
    const QList<QByteArray> allRows = rowEndsOf(printed);
    EXPECT_EQ(rows.mid(0, allRows.size()), allRows) << journal.toStdString();
    EXPECT_TRUE(journal.endsWith("\r\n"));
    EXPECT_LE(rows.size(), qsizetype(printed.size()) + 1);
}

} // namespace
} // namespace killed_run_journal_test

// SPDX-License-Identifier: MIT
// laserpower record: the window's data file byte for byte, CSV to a file or standard output, the
// figures, the overwrite rule, a file that cannot be written, a signal, and an outage.
#include "cli_program.h"
#include "data_file.h"
#include "meter_simulator.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <cmath>
#include <csignal>
#include <vector>

namespace record_test {
namespace {

// The CSV's column row and rows, each without its CR LF; the "#" lines of its header block are
// left out.
QList<QByteArray> lines(const QByteArray& out) {
    QList<QByteArray> rows;
    for (QByteArray line : out.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.isEmpty() && !line.startsWith('#')) {
            rows << line;
        }
    }
    return rows;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits, at most 10 s, until the run's journal in `folder` holds `points` points.
bool journalHolds(const QString& folder, int points) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        const QStringList journals =
            QDir(folder).entryList({QStringLiteral("run-*.csv")}, QDir::Files);
        if (!journals.isEmpty() && lines(contents(folder + '/' + journals[0])).size() > points) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

// The data file the window's File > Save > Data writes for the points.
QByteArray windowDataFile(const CliProgram& program, const std::vector<double>& values,
                          const std::vector<double>& times, std::uint16_t intervalSec) {
    const QString path = program.file(QStringLiteral("window.txt"));
    writeDataFile(path, values, times, intervalSec);
    return contents(path);
}

TEST(CliRecord, WritesTheWindowsDataFileByteForByte) {
    CliProgram program;
    MeterSimulator meter(SimOptions::deterministic());
    meter.linkAs(program.portsDir().toStdString(), 1);
    const QString output = program.file(QStringLiteral("run.txt"));
    const CliResult result = program.run({QStringLiteral("record"), QStringLiteral("--interval"),
                                          QStringLiteral("1"), QStringLiteral("--points"),
                                          QStringLiteral("3"), QStringLiteral("--output"), output});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_TRUE(result.out.isEmpty()) << text(result.out);
    const double reading = meter.reading();
    EXPECT_EQ(contents(output), windowDataFile(program, {reading, reading, reading}, {0, 1, 2}, 1));
    // The statistics on standard error, no progress line when it is no terminal.
    EXPECT_TRUE(result.err.contains("points: 3\n")) << text(result.err);
    EXPECT_TRUE(result.err.contains("mean: " + QByteArray::number(meter.reading()) + " mW\n"))
        << text(result.err);
    EXPECT_FALSE(result.err.contains('\r')) << text(result.err);
    // Saved: its journal is gone, as the window deletes a saved run's journal.
    EXPECT_TRUE(QDir(program.journalFolder()).entryList(QDir::Files).isEmpty());
    // The run took its time: points at 0, 1 and 2 s.
    EXPECT_GE(result.elapsedMs, 2000);
}

// The significant digits of each number in a line: "0.0012345 mW" has 5.
std::vector<int> significantDigits(const QString& line) {
    std::vector<int> counts;
    static const QRegularExpression kNumber(QStringLiteral("[0-9]+(\\.[0-9]+)?"));
    for (const QRegularExpressionMatch& match : kNumber.globalMatch(line)) {
        QString digits = match.captured().remove(QLatin1Char('.'));
        while (digits.startsWith(QLatin1Char('0'))) {
            digits.remove(0, 1);
        }
        counts.push_back(static_cast<int>(digits.size()));
    }
    return counts;
}

// The value of a "# key: value" line of a CSV's header.
QByteArray headerValue(const QByteArray& csv, const QByteArray& key) {
    for (QByteArray line : csv.split('\n')) {
        if (line.startsWith("# " + key + ": ")) {
            return line.mid(key.size() + 4).trimmed();
        }
    }
    return {};
}

TEST(CliRecord, GivesItsFiguresReadablyOnStandardErrorAndEveryDigitInTheCsv) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    const QString output = program.file(QStringLiteral("run.csv"));
    const CliResult result = program.run({QStringLiteral("record"), QStringLiteral("--interval"),
                                          QStringLiteral("0"), QStringLiteral("--points"),
                                          QStringLiteral("6"), QStringLiteral("--output"), output});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const QByteArray csv = contents(output);
    std::vector<double> values;
    for (const QByteArray& row : lines(csv).mid(1)) {
        values.push_back(row.split(',')[2].toDouble());
    }
    ASSERT_EQ(values.size(), 6U);
    double mean = 0.0;
    for (const double value : values) {
        mean += value / static_cast<double>(values.size());
    }
    double squares = 0.0;
    for (const double value : values) {
        squares += (value - mean) * (value - mean);
    }
    const double deviation = std::sqrt(squares / static_cast<double>(values.size() - 1));
    // The file keeps every digit: its figures are the points' own to the last bits.
    const QByteArray deviationText = headerValue(csv, "std_dev");
    EXPECT_NEAR(deviationText.toDouble(), deviation, deviation * 1e-12) << deviationText.data();
    EXPECT_GT(significantDigits(QString::fromLatin1(deviationText)).front(), 6)
        << deviationText.data();
    EXPECT_NEAR(headerValue(csv, "mean").toDouble(), mean, mean * 1e-14);

    // People read at most six significant digits, with the unit, as the statistics window has it.
    const QStringList said =
        QString::fromUtf8(result.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : said) {
        for (const int digits : significantDigits(line)) {
            EXPECT_LE(digits, 6) << line.toStdString();
        }
    }
    EXPECT_TRUE(said.contains(QStringLiteral("points: 6"))) << text(result.err);
    EXPECT_TRUE(said.contains(QStringLiteral("points_missed: 0"))) << text(result.err);
    EXPECT_TRUE(said.contains(QStringLiteral("mean: ") + QString::number(mean, 'g', 6) +
                              QStringLiteral(" mW")))
        << text(result.err);
    EXPECT_TRUE(said.contains(QStringLiteral("std_dev: ") + QString::number(deviation, 'g', 6) +
                              QStringLiteral(" mW")))
        << text(result.err);
    EXPECT_TRUE(result.err.contains("\nrms_stability_pct: ")) << text(result.err);
    EXPECT_TRUE(result.err.contains(" %\npeak_to_peak_pct: ")) << text(result.err);
    EXPECT_TRUE(result.err.contains(" %/h\n")) << text(result.err);
}

TEST(CliRecord, ShowsOneUpdatingProgressLineWhenStandardErrorIsATerminal) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    const QString output = program.file(QStringLiteral("run.csv"));
    // script(1) gives the program a terminal; what the program writes there comes out here.
    const CliResult result = program.shell(
        QStringLiteral("script -qec '\"$LP\" record --interval 1 --points 2 --output %1' /dev/null")
            .arg(output));
    ASSERT_EQ(result.exitCode, 0) << text(result.out);
    EXPECT_TRUE(result.out.contains("\rpoints 1/2, ")) << text(result.out);
    EXPECT_TRUE(result.out.contains("meter answering\033[K")) << text(result.out);
    // The line is cleared before the statistics.
    EXPECT_TRUE(result.out.contains("\r\033[Kpoints: 2")) << text(result.out);
    EXPECT_EQ(lines(contents(output)).size(), 3);
}

TEST(CliRecord, WritesCsvToStandardOutputAsPointsAreRecorded) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    meter.scriptReply("?cala%", "cala=0.9760");
    meter.scriptReply("?calb%", "calb=-0.0020");
    const CliResult result =
        program.run({QStringLiteral("record"), QStringLiteral("--interval"), QStringLiteral("1"),
                     QStringLiteral("--time"), QStringLiteral("3s")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const QList<QByteArray> rows = lines(result.out);
    ASSERT_EQ(rows.size(), 4) << text(result.out);
    EXPECT_EQ(rows[0], "time,elapsed_s,power_mW");
    // The header lines known at the start come first, each line ended by CR LF.
    EXPECT_TRUE(result.out.startsWith("# program: laserpower ")) << text(result.out);
    EXPECT_TRUE(result.out.contains("\r\n# unit: mW\r\n# gain: 0.976\r\n# zero_offset: -0.002\r\n"))
        << "read from the meter before the run: " << text(result.out);
    EXPECT_TRUE(result.out.contains("\r\n# interval_s: 1\r\n")) << text(result.out);
    EXPECT_FALSE(result.out.contains("# ended: ")) << "not known while the rows stream";
    EXPECT_TRUE(result.err.contains("rms_stability_pct: ")) << text(result.err);
    for (int i = 1; i < rows.size(); ++i) {
        const QList<QByteArray> fields = rows[i].split(',');
        ASSERT_EQ(fields.size(), 3);
        EXPECT_NEAR(fields[1].toDouble(), i - 1, 0.5) << rows[i].toStdString();
    }
}

TEST(CliRecord, NeverReplacesAFileUnlessTold) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    const QString output = program.file(QStringLiteral("run.csv"));
    QFile existing(output);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me\n");
    existing.close();
    const QStringList arguments{QStringLiteral("record"),
                                QStringLiteral("--interval"),
                                QStringLiteral("0"),
                                QStringLiteral("--points"),
                                QStringLiteral("2"),
                                QStringLiteral("--output"),
                                output};
    CliResult result = program.run(arguments);
    EXPECT_EQ(result.exitCode, 4) << text(result.err);
    EXPECT_TRUE(result.err.contains("--force")) << text(result.err);
    EXPECT_EQ(contents(output), "keep me\n");
    EXPECT_TRUE(meter.commands().empty()) << "refused before the port was used";

    result = program.run(arguments + QStringList{QStringLiteral("--force")});
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    const QList<QByteArray> rows = lines(contents(output));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], "time,elapsed_s,power_mW");
    // The file is written whole at the end, with the run's figures in its header.
    EXPECT_TRUE(contents(output).contains("\r\n# points: 2\r\n")) << text(contents(output));
    EXPECT_TRUE(contents(output).contains("\r\n# points_missed: 0\r\n"));
    EXPECT_TRUE(contents(output).contains("\r\n# ended: 20")) << text(contents(output));
}

TEST(CliRecord, ReplacesAFileOnlyWithACompleteOne) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    const QString folder = program.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString output = folder + QStringLiteral("/run.csv");
    QFile existing(output);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the last run\n");
    existing.close();
    // A disk with 512 bytes left for each file: room for the port's lock file and the journal,
    // none for the run's whole CSV (its header alone is near that). Growing a file past it is an
    // error, not the end of the program.
    const CliResult result =
        program.shell(QStringLiteral("trap '' XFSZ; ulimit -f 1; exec \"$LP\" record --interval 0 "
                                     "--points 4 --output '%1' --force")
                          .arg(output));
    EXPECT_EQ(result.exitCode, 4) << text(result.err);
    EXPECT_TRUE(result.err.contains(("Cannot write file " + output).toUtf8())) << text(result.err);
    EXPECT_EQ(contents(output), "the last run\n");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"run.csv"})
        << "nothing half-written is left beside it";
}

TEST(CliRecord, StartsNoRunWithoutTheMeterAndLeavesTheFileAsItWas) {
    CliProgram program;
    MeterSimulator meter;
    meter.setFault(SimFault::Silent);
    meter.linkAs(program.portsDir().toStdString(), 1);
    const QString created = program.file(QStringLiteral("new.csv"));
    CliResult result = program.run({QStringLiteral("record"), QStringLiteral("--interval"),
                                    QStringLiteral("1"), QStringLiteral("--points"),
                                    QStringLiteral("2"), QStringLiteral("--output"), created});
    EXPECT_EQ(result.exitCode, 1) << text(result.err);
    EXPECT_TRUE(result.err.contains("no run was started")) << text(result.err);
    EXPECT_FALSE(QFile::exists(created));

    const QString replaced = program.file(QStringLiteral("old.csv"));
    QFile existing(replaced);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the last run\n");
    existing.close();
    result = program.run({QStringLiteral("record"), QStringLiteral("--interval"),
                          QStringLiteral("1"), QStringLiteral("--points"), QStringLiteral("2"),
                          QStringLiteral("--output"), replaced, QStringLiteral("--force")});
    EXPECT_EQ(result.exitCode, 1) << text(result.err);
    EXPECT_EQ(contents(replaced), "the last run\n");
}

TEST(CliRecord, KeepsThePointsInTheJournalWhenTheFileCannotBeWritten) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    ASSERT_TRUE(QDir().mkpath(program.file(QStringLiteral("out"))));
    const QString output = program.file(QStringLiteral("out/run.txt"));
    // A folder that is missing is refused before the run.
    CliResult result =
        program.run({QStringLiteral("record"), QStringLiteral("--interval"), QStringLiteral("0"),
                     QStringLiteral("--points"), QStringLiteral("2"), QStringLiteral("--output"),
                     program.file(QStringLiteral("missing/run.txt"))});
    EXPECT_EQ(result.exitCode, 4) << text(result.err);
    EXPECT_TRUE(result.err.contains("missing")) << text(result.err);

    // A folder that goes away during the run: the data file cannot be created at its end.
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<QProcess> process = program.start(
        {QStringLiteral("record"), QStringLiteral("--interval"), QStringLiteral("1"),
         QStringLiteral("--points"), QStringLiteral("3"), QStringLiteral("--output"), output});
    QThread::msleep(800);
    ASSERT_TRUE(QDir(program.file(QStringLiteral("out"))).removeRecursively());
    result = CliProgram::finish(*process, timer);
    EXPECT_EQ(result.exitCode, 4) << text(result.err);
    EXPECT_TRUE(result.err.contains("Cannot create file")) << text(result.err);
    EXPECT_TRUE(result.err.contains("points are kept in")) << text(result.err);
    const QStringList journals =
        QDir(program.journalFolder()).entryList({QStringLiteral("run-*.csv")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    const QList<QByteArray> kept = lines(contents(program.journalFolder() + '/' + journals[0]));
    ASSERT_EQ(kept.size(), 1 + 3) << "the column row and the points";
    EXPECT_EQ(kept[0], "time,elapsed_s,power_mW");
}

TEST(CliRecord, EndsCompleteOnASignal) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    const QString output = program.file(QStringLiteral("run.txt"));
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<QProcess> process = program.start(
        {QStringLiteral("record"), QStringLiteral("--interval"), QStringLiteral("0"),
         QStringLiteral("--time"), QStringLiteral("1h"), QStringLiteral("--output"), output});
    EXPECT_TRUE(journalHolds(program.journalFolder(), 2));
    ::kill(static_cast<pid_t>(process->processId()), SIGINT);
    const CliResult result = CliProgram::finish(*process, timer);
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    // Its own closing of the port, a read still out or not, is no loss of the meter.
    EXPECT_FALSE(result.err.contains("meter")) << text(result.err);
    const QList<QByteArray> points = lines(contents(output));
    EXPECT_GE(points.size(), 2);
    EXPECT_TRUE(result.err.contains("points: " + QByteArray::number(points.size()) + "\n"))
        << text(result.err);
    for (const QByteArray& point : points) {
        EXPECT_TRUE(point.endsWith(' ')) << point.toStdString();
    }
    EXPECT_EQ(contents(output).count(" \r\n"), points.size()) << "every line whole";
    // The port is free again.
    EXPECT_EQ(program.run({QStringLiteral("read")}).exitCode, 0);
}

TEST(CliRecord, GoesOnAcrossAnOutageWithoutMakingPointsUp) {
    CliProgram program;
    auto meter = std::make_unique<MeterSimulator>();
    meter->linkAs(program.portsDir().toStdString(), 1);
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<QProcess> process =
        program.start({QStringLiteral("record"), QStringLiteral("--interval"), QStringLiteral("1"),
                       QStringLiteral("--time"), QStringLiteral("9")});
    // The run's first point, once the meter's gain and zero offset are read.
    QByteArray out;
    while (lines(out).size() < 2 && timer.elapsed() < 10000) {
        process->waitForReadyRead(100);
        out += process->readAllStandardOutput();
    }
    const qint64 startedMs = timer.elapsed();
    meter->setFault(SimFault::Silent);
    QThread::msleep(2500);
    meter.reset();
    QThread::msleep(1000);
    meter = std::make_unique<MeterSimulator>();
    meter->linkAs(program.portsDir().toStdString(), 1);
    CliResult result = CliProgram::finish(*process, timer);
    result.out.prepend(out);
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_TRUE(result.err.contains("COM1: meter not answering")) << text(result.err);
    EXPECT_TRUE(result.err.contains("COM1: meter unplugged")) << text(result.err);
    EXPECT_TRUE(result.err.contains("COM1: meter answering again")) << text(result.err);
    const QList<QByteArray> rows = lines(result.out);
    ASSERT_GE(rows.size(), 4) << text(result.out);
    // Fewer points than the run's nine: none made up for the seconds without the meter.
    EXPECT_LT(rows.size() - 1, 9) << text(result.out);
    double last = -1.0;
    for (int i = 1; i < rows.size(); ++i) {
        const double elapsed = rows[i].split(',')[1].toDouble();
        EXPECT_GT(elapsed, last);
        last = elapsed;
    }
    // The run ended on time.
    EXPECT_LT(timer.elapsed() - startedMs, 10000);
}

} // namespace
} // namespace record_test

// SPDX-License-Identifier: MIT
// laserpower watch: its four formats parsed, its end by a signal or a closed pipe, and the meter
// lost and found again while it watches.
#include "cli_program.h"
#include "meter_simulator.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <csignal>
#include <thread>

namespace watch_test {
namespace {

using namespace std::chrono_literals;

// Runs `laserpower watch` against a simulated meter and checks what it prints and how it ends. A
// test links a MeterSimulator into its CliProgram's ports folder as port 1, which the program
// calls COM1, before watch starts. watchFor() runs the simpler cases and hands back exit code,
// output and errors in one result. The last test holds the process itself, since it changes the
// meter while watch runs. Where the release of the port matters, a `read` straight afterwards has
// to succeed.
TEST(CliWatch, PrintsTextLinesWithLocalTime) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    const CliResult result = watchFor(program, {}, 3);
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    const QList<QByteArray> printed = outputLines(result.out);
    ASSERT_GE(printed.size(), 3);
    for (const QByteArray& line : printed) {
        const QList<QByteArray> fields = line.split(' ');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        const QDateTime time =
            QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
        ASSERT_TRUE(time.isValid()) << line.toStdString();
        EXPECT_EQ(time.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
        // The span from 195.8 to 205.8 leaves room for readings that vary.
        EXPECT_NEAR(fields[1].toDouble(), 200.8, 5.0);
        EXPECT_EQ(fields[2], "mW");
    }
}

TEST(CliWatch, PrintsJsonLinesWithRisingTimes) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    const CliResult result =
        watchFor(program, {QStringLiteral("--format"), QStringLiteral("jsonl")}, 4, SIGINT);
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    const QList<QByteArray> printed = outputLines(result.out);
    ASSERT_GE(printed.size(), 4);
    // Both start below what a first line can hold: elapsed_s may be 0 there, and 0 is above -1. A
    // line without elapsed_s also reads as 0, which passes once and fails on the next line.
    qint64 lastTime = 0;
    double lastElapsed = -1.0;
    for (const QByteArray& line : printed) {
        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        const qint64 time =
            QDateTime::fromString(object[QStringLiteral("time")].toString(), Qt::ISODateWithMs)
                .toMSecsSinceEpoch();
        EXPECT_GT(time, lastTime);
        EXPECT_GT(object[QStringLiteral("elapsed_s")].toDouble(), lastElapsed);
        lastTime = time;
        lastElapsed = object[QStringLiteral("elapsed_s")].toDouble();
        EXPECT_EQ(object[QStringLiteral("unit")].toString(), QStringLiteral("mW"));
    }
}

TEST(CliWatch, PrintsInfluxLineProtocolAndCsv) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    CliResult result =
        watchFor(program, {QStringLiteral("--format"), QStringLiteral("influx")}, 2, SIGHUP);
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    for (const QByteArray& line : outputLines(result.out)) {
        const QList<QByteArray> parts = line.split(' ');
        ASSERT_EQ(parts.size(), 3) << line.toStdString();
        EXPECT_EQ(parts[0], "laserpower,port=COM1,unit=mW");
        EXPECT_TRUE(parts[1].startsWith("power="));
        // Text that is no number gives 0, and a time sent in milliseconds would land in 1970, so
        // both fall far outside the 30 s allowed around now.
        const qint64 nanoseconds = parts[2].toLongLong();
        EXPECT_LT(std::abs(nanoseconds / 1000000 - QDateTime::currentMSecsSinceEpoch()), 30000);
    }
    result = watchFor(program, {QStringLiteral("--format"), QStringLiteral("csv")}, 3);
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    const QList<QByteArray> rows = outputLines(result.out);
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[0], "time,elapsed_s,power_mW");
    EXPECT_EQ(rows[1].split(',').size(), 3);
}

TEST(CliWatch, PrintsTheLastReadingEverySoManySeconds) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    // Started before the program, so start-up counts too and only a lower bound can be checked.
    // Two lines at one a second take 2000 ms; 1900 leaves 100 ms of slack.
    QElapsedTimer timer;
    timer.start();
    const CliResult result = watchFor(program, {QStringLiteral("--every"), QStringLiteral("1")}, 2);
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_GE(timer.elapsed(), 1900);
}

TEST(CliWatch, EndsAtOnceWhenThePipesReaderGoes) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    // The shell waits for watch as well as head before it runs ls, so elapsedMs includes the time
    // watch takes to notice the closed pipe. The exit code is that of ls; how watch itself ended
    // shows in the empty errors and the time.
    const CliResult result = program.shell(
        QStringLiteral("\"$LP\" watch | head -3; ls $LASERPOWER_PORTS_DIR >/dev/null"), 10000);
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(outputLines(result.out).size(), 3);
    EXPECT_TRUE(result.err.isEmpty()) << text(result.err);
    // Three readings at 0.4 s each and the end within a tick or two.
    EXPECT_LT(result.elapsedMs, 3000);
    // The port and its lock are free again.
    const CliResult again = program.run({QStringLiteral("read")});
    EXPECT_EQ(again.exitCode, 0) << text(again.err);
}

TEST(CliWatch, ReleasesThePortOnASignal) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const CliResult result = watchFor(program, {}, 1, signal);
        EXPECT_EQ(result.exitCode, 0) << signal << text(result.err);
        // Its own closing of the port, a read still out or not, is no loss of the meter.
        EXPECT_FALSE(result.err.contains("meter")) << signal << text(result.err);
        const CliResult again = program.run({QStringLiteral("read")});
        EXPECT_EQ(again.exitCode, 0) << "after signal " << signal << ": " << text(again.err);
    }
}

TEST(CliWatch, TellsTheMeterLostAndFoundAgainAndGoesOn) {
    CliProgram program;
    // Held by pointer so that reset() can destroy it in mid-test, which stands for pulling the
    // plug.
    auto meter = std::make_unique<MeterSimulator>();
    meter->linkAs(program.portsDir().toStdString(), 1);
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<QProcess> process =
        program.start({QStringLiteral("watch"), QStringLiteral("--format"), QStringLiteral("csv")});
    QByteArray out;
    QByteArray err;
    // Gathers both streams until `wanted` is in the errors, so rows printed meanwhile are kept for
    // the counts below. waitForReadyRead() watches standard output only, hence the short rounds of
    // 100 ms. Text already in err counts at once.
    const auto waitFor = [&](const QByteArray& wanted, int timeoutMs) {
        QElapsedTimer waited;
        waited.start();
        while (!err.contains(wanted) && waited.elapsed() < timeoutMs) {
            process->waitForReadyRead(100);
            out += process->readAllStandardOutput();
            err += process->readAllStandardError();
        }
        return err.contains(wanted);
    };
    // Silent, then back.
    QThread::msleep(1000);
    meter->setFault(SimFault::Silent);
    EXPECT_TRUE(waitFor("COM1: meter not answering", 4000)) << text(err);
    // The column row is counted too. The check at the end asks for at least two lines more than
    // this, so one late reading is not enough.
    const int rowsWhileSilent = int(outputLines(out).size());
    meter->setFault(SimFault::None);
    EXPECT_TRUE(waitFor("COM1: meter answering again", 4000)) << text(err);
    // Unplugged, then plugged in again.
    meter.reset();
    EXPECT_TRUE(waitFor("COM1: meter unplugged", 4000)) << text(err);
    meter = std::make_unique<MeterSimulator>();
    meter->linkAs(program.portsDir().toStdString(), 1);
    // The first recovery already left "COM1: meter answering again" in err, and the next wait
    // would succeed on it at once. No news of the replugging is lost: err is filled only inside
    // waitFor, so that news is still unread.
    err.clear();
    EXPECT_TRUE(waitFor("COM1: meter answering again", 4000)) << text(err);
    EXPECT_TRUE(err.contains("COM1: port found again, waiting for the meter\n")) << text(err);
    EXPECT_FALSE(err.contains("meter not answering")) << text(err);
    QThread::msleep(1000);
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    // Output not read so far comes back here and is joined to out before the lines are counted,
    // since a row may be split between the two.
    const CliResult result = CliProgram::finish(*process, timer);
    out += result.out;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_GT(outputLines(out).size(), rowsWhileSilent + 1) << "readings after the recovery";
    // Each line of the link's news carries its time.
    for (const QByteArray& line : outputLines(err)) {
        // The stamp is 29 characters long: 10 for the date, 1 for the T, 12 for the time with
        // milliseconds and 6 for the offset, as in 2026-12-15T16:54:03.412+01:00.
        EXPECT_TRUE(
            QDateTime::fromString(QString::fromLatin1(line.left(29)), Qt::ISODateWithMs).isValid())
            << line.toStdString();
    }
}

} // namespace
} // namespace watch_test

// SPDX-License-Identifier: MIT
// laserpower ports, read and info against the simulated meter on a pseudo-terminal, and the exit
// code of each failure.
#include "cli_program.h"
#include "meter_simulator.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace read_info_test {
namespace {

using namespace std::chrono_literals;

// Ports 1 and 3 are linked to show that a gap in the numbers is skipped: the list has two lines,
// none for COM2, in the order of the port numbers.
TEST(CliPorts, ListsEachPortWithItsDeviceAndState) {
    CliProgram program;
    MeterSimulator first;
    MeterSimulator second;
    first.linkAs(program.portsDir().toStdString(), 1);
    second.linkAs(program.portsDir().toStdString(), 3);
    const CliResult result = program.run({QStringLiteral("ports")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const QList<QByteArray> listed = outputLines(result.out);
    ASSERT_EQ(listed.size(), 2) << text(result.out);
    EXPECT_EQ(listed[0], QByteArray("COM1\t") + first.devicePath().c_str() + "\t-\tfree");
    EXPECT_EQ(listed[1], QByteArray("COM3\t") + second.devicePath().c_str() + "\t-\tfree");
}

// The deterministic simulator holds its reading still, so meter.reading() asked after the program
// has ended equals what the program was sent.
TEST(CliRead, PrintsOneReadingInTheMetersUnit) {
    CliProgram program;
    MeterSimulator meter(SimOptions::deterministic());
    meter.linkAs(program.portsDir().toStdString(), 1);
    const CliResult result = program.run({QStringLiteral("read")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    // QByteArray::number writes at most six significant digits and no trailing zeros, so the
    // program has to print the reading in that same form, with one space before the unit.
    EXPECT_EQ(result.out, QByteArray::number(meter.reading()) + " mW\n");
    EXPECT_TRUE(result.err.isEmpty()) << text(result.err);
    // The status first, then the power, as the window's cycle asks.
    const std::vector<std::string> commands = meter.commands();
    ASSERT_GE(commands.size(), 2U);
    EXPECT_EQ(commands[0], "?ST%");
    EXPECT_EQ(commands[1], "?pw%");
    EXPECT_LT(result.elapsedMs, 3000);
}

TEST(CliRead, PrintsWattsFromAWattMeter) {
    CliProgram program;
    MeterSimulator meter(SimOptions::deterministic(SimUnit::Watt));
    meter.linkAs(program.portsDir().toStdString(), 2);
    // The port is given in lower case: its name must match COM2 without regard to case.
    const CliResult result =
        program.run({QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("com2")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(result.out, QByteArray::number(meter.reading()) + " W\n");
}

TEST(CliRead, TakesTheDevicePathToo) {
    CliProgram program;
    // This meter is not linked into the ports folder, so the program can reach it only by the path
    // given to --port.
    MeterSimulator meter(SimOptions::deterministic());
    const CliResult result = program.run({QStringLiteral("read"), QStringLiteral("--port"),
                                          QString::fromStdString(meter.devicePath())});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(result.out, QByteArray::number(meter.reading()) + " mW\n");
}

TEST(CliRead, WritesCsvRowsUnderTheirHeader) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    const CliResult result =
        program.run({QStringLiteral("read"), QStringLiteral("--count"), QStringLiteral("3"),
                     QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const QList<QByteArray> rows = outputLines(result.out);
    ASSERT_EQ(rows.size(), 4) << text(result.out);
    EXPECT_EQ(rows[0], "time,elapsed_s,power_mW");
    // Starts below zero so that a first row at 0.000 s passes the strictly-greater check.
    double lastElapsed = -1.0;
    for (int i = 1; i < rows.size(); ++i) {
        const QList<QByteArray> fields = rows[i].split(',');
        ASSERT_EQ(fields.size(), 3) << rows[i].toStdString();
        const QDateTime time =
            QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
        EXPECT_TRUE(time.isValid()) << rows[i].toStdString();
        // 10 characters of date, the T, 12 of time to the millisecond and 6 of UTC offset such as
        // +01:00 make 29. A time without its offset has 23 and fails here, though it would still
        // parse.
        EXPECT_EQ(fields[0].size(), 29) << rows[i].toStdString();
        EXPECT_LT(std::abs(time.secsTo(QDateTime::currentDateTime())), 30);
        const double elapsed = fields[1].toDouble();
        // Counts the point and what follows it: 1.250 has size 5 with its point at index 1, and 5
        // - 1 = 4.
        EXPECT_EQ(fields[1].size() - fields[1].indexOf('.'), 4) << "three decimals";
        EXPECT_GT(elapsed, lastElapsed);
        lastElapsed = elapsed;
        EXPECT_NEAR(fields[2].toDouble(), 200.8, 5.0);
    }
}

TEST(CliRead, WritesJsonLines) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    const CliResult result =
        program.run({QStringLiteral("read"), QStringLiteral("--count"), QStringLiteral("2"),
                     QStringLiteral("--format"), QStringLiteral("jsonl")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const QList<QByteArray> rows = outputLines(result.out);
    ASSERT_EQ(rows.size(), 2) << text(result.out);
    for (const QByteArray& row : rows) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(row, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << row.toStdString();
        const QJsonObject object = document.object();
        EXPECT_TRUE(
            QDateTime::fromString(object[QStringLiteral("time")].toString(), Qt::ISODateWithMs)
                .isValid());
        EXPECT_TRUE(object[QStringLiteral("elapsed_s")].isDouble());
        EXPECT_NEAR(object[QStringLiteral("power")].toDouble(), 200.8, 5.0);
        EXPECT_EQ(object[QStringLiteral("unit")].toString(), QStringLiteral("mW"));
    }
}

TEST(CliRead, GivesUpOnASilentMeterWithExitCode1) {
    CliProgram program;
    MeterSimulator meter;
    meter.setFault(SimFault::Silent);
    meter.linkAs(program.portsDir().toStdString(), 1);
    const CliResult result = program.run({QStringLiteral("read")});
    EXPECT_EQ(result.exitCode, 1) << text(result.err);
    EXPECT_TRUE(result.out.isEmpty()) << text(result.out);
    EXPECT_TRUE(result.err.contains("did not answer within 5 s")) << text(result.err);
    // The bounds surround the 5 s wait, with 100 ms of slack below and 3 s above for starting and
    // ending the program. Both lie under the 15 s after which run() kills it.
    EXPECT_GE(result.elapsedMs, 4900);
    EXPECT_LT(result.elapsedMs, 8000);
}

TEST(CliRead, EndsOnASignalWithExitCode130AndFreesThePort) {
    CliProgram program;
    MeterSimulator meter;
    meter.setFault(SimFault::Silent);
    meter.linkAs(program.portsDir().toStdString(), 1);
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<QProcess> process = program.start({QStringLiteral("read")});
    // Long enough for the program to start and be waiting on the silent meter, and far short of
    // the 5 s after which it would end by itself with exit code 1.
    QThread::msleep(700);
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    const CliResult result = CliProgram::finish(*process, timer);
    // finish() reports -1 for a process that a signal killed, so 130 shows that the program caught
    // SIGTERM and exited by its own code.
    EXPECT_EQ(result.exitCode, 130) << text(result.err);
    EXPECT_LT(result.elapsedMs, 2000);
    meter.setFault(SimFault::None);
    // The link and the meter are the same as before; a port still held by the first program would
    // make this run fail to open it.
    EXPECT_EQ(program.run({QStringLiteral("read")}).exitCode, 0);
}

TEST(CliInfo, PrintsTheUnitAndParametersAndChangesNothing) {
    CliProgram program;
    MeterSimulator meter(SimOptions::deterministic());
    meter.linkAs(program.portsDir().toStdString(), 1);
    const CliResult result = program.run({QStringLiteral("info")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const QList<QByteArray> listed = outputLines(result.out);
    ASSERT_EQ(listed.size(), 4) << text(result.out);
    EXPECT_EQ(listed[0], "unit: mW");
    // The gain appears twice, as a number and as the command that sets it, in thousandths padded
    // to four digits: 1 gives cala=1000%, 0.976 gives cala=0976%. Without qRound, a product
    // landing just under a whole number would be cut one short.
    EXPECT_EQ(listed[1],
              "gain: " + QByteArray::number(meter.cala()) + " (cala=" +
                  QByteArray::number(qRound(meter.cala() * 1000)).rightJustified(4, '0') + "%)");
    EXPECT_TRUE(listed[2].startsWith("zero offset: " + QByteArray::number(meter.calb())))
        << listed[2].toStdString();
    EXPECT_EQ(listed[3], "offset: " + QByteArray::number(meter.offset()));
    const std::vector<std::string> commands = meter.commands();
    // Other queries may come before the parameters, so their order is checked from the first
    // ?cala% on.
    const auto asked = std::find(commands.begin(), commands.end(), "?cala%");
    ASSERT_NE(asked, commands.end());
    ASSERT_GE(commands.end() - asked, 4);
    EXPECT_EQ(*(asked + 1), "?calb%");
    EXPECT_EQ(*(asked + 2), "?offset%");
    // Queries only: nothing set on the meter.
    for (const std::string& command : commands) {
        EXPECT_EQ(command.front(), '?') << command;
    }
}

TEST(CliExitCodes, NoFreePortOrSeveralGive2WithTheList) {
    CliProgram program;
    CliResult result = program.run({QStringLiteral("read")});
    EXPECT_EQ(result.exitCode, 2) << text(result.err);
    EXPECT_TRUE(result.err.contains("no free port")) << text(result.err);

    MeterSimulator first;
    MeterSimulator second;
    first.linkAs(program.portsDir().toStdString(), 1);
    second.linkAs(program.portsDir().toStdString(), 2);
    result = program.run({QStringLiteral("info")});
    EXPECT_EQ(result.exitCode, 2) << text(result.err);
    // The tab after the name shows that this is a line of the port list, not a mention in a
    // sentence.
    EXPECT_TRUE(result.err.contains("COM1\t")) << text(result.err);
    EXPECT_TRUE(result.err.contains("COM2\t")) << text(result.err);
}

TEST(CliExitCodes, APortThatCannotBeOpenedGives3WithWhy) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    // COM1 is linked and free, yet a port asked for by name must not be replaced by another one.
    CliResult result =
        program.run({QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("COM4")});
    EXPECT_EQ(result.exitCode, 3) << text(result.err);
    EXPECT_TRUE(result.err.contains("COM4 has no serial device")) << text(result.err);

    // A file that is no serial device is never opened.
    result = program.run(
        {QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("/etc/passwd")});
    EXPECT_EQ(result.exitCode, 3) << text(result.err);
    EXPECT_TRUE(result.err.contains("not a serial device")) << text(result.err);

    // Held by another program: named, with its holder.
    const int held = ::open(meter.devicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    // The lock belongs to this test process, which is why its own process id is expected below.
    // LOCK_NB makes the call fail at once instead of hanging if the lock is taken. Closing held
    // drops the lock, so both runs that expect a busy port come before that.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    result =
        program.run({QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("COM1")});
    EXPECT_EQ(result.exitCode, 3) << text(result.err);
    EXPECT_TRUE(result.err.contains("cannot open COM1")) << text(result.err);
    EXPECT_TRUE(result.err.contains(QByteArray::number(::getpid()))) << text(result.err);
    const CliResult listed = program.run({QStringLiteral("ports")});
    EXPECT_TRUE(listed.out.contains("\tbusy (")) << text(listed.out);
    ::close(held);
}

} // namespace
} // namespace read_info_test

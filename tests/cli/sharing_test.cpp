// SPDX-License-Identifier: MIT
// One meter, many programs: the real program started several times on one simulated meter, the
// first to hold it serving the rest, as users run a dashboard feed, a script and the window side
// by side.
#include "cli_program.h"
#include "meter_protocol.h"
#include "meter_simulator.h"
#include "meter_socket_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <csignal>

namespace sharing_test {
namespace {

using namespace std::chrono_literals;

// A program left running, read a line at a time.
class Running {
public:
    // Only starts the program and does not wait for it to be ready. A test that needs the meter
    // held first waits for a line of output or for `ports` to name the holder.
    Running(const CliProgram& program, const QStringList& arguments)
        : m_process(program.start(arguments)) {}
    // A failed ASSERT returns from the test early, so the kill here keeps a program from outliving
    // its test and holding on to the meter. Waiting afterwards reaps it.
    ~Running() {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }

    qint64 pid() const { return m_process->processId(); }
    QProcess& process() { return *m_process; }

    // The next line of standard output, or nothing within `timeoutMs`.
    std::optional<QByteArray> nextLine(int timeoutMs = 5000) {
        // One clock covers the whole wait, however many pieces the line arrives in: with 5000 ms,
        // a half line after 1200 ms leaves 3800 ms for the rest.
        QElapsedTimer timer;
        timer.start();
        // Asked before the clock, so a line already buffered is returned even when the program has
        // since ended.
        while (!m_process->canReadLine()) {
            const qint64 left = timeoutMs - timer.elapsed();
            // Success here means only that some bytes came, perhaps not a whole line, hence the
            // loop. It also fails when the program ends, which gives nothing at once instead of
            // after the full time.
            if (left <= 0 || !m_process->waitForReadyRead(static_cast<int>(left))) {
                return std::nullopt;
            }
        }
        return m_process->readLine().trimmed();
    }

    // Ends it as a service manager would, and its exit code.
    int terminate() {
        ::kill(static_cast<pid_t>(pid()), SIGTERM);
        // The program must still be running when this is called, as processId() is 0 once it has
        // ended. A program that ignores the signal for 5 s fails the test, but the test goes on.
        EXPECT_TRUE(m_process->waitForFinished(5000));
        return m_process->exitCode();
    }

private:
    std::unique_ptr<QProcess> m_process;
};

// Runs the event loop until `done` holds, at most `timeoutMs`; whether it held.
template <class Condition> bool waitUntil(Condition done, int timeoutMs) {
    // The condition is tried before the clock is looked at, so it is evaluated at least once. One
    // that starts a program, as portState does, can carry the wait past `timeoutMs` by the length
    // of that run.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        // Slots in this process, such as those of a QTimer or a QLocalServer, and the news from a
        // QProcess are delivered here. Sleeping alone would leave them waiting.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending, so without this pause the loop
        // would spin.
        QThread::msleep(10);
    }
    return true;
}

// A line that is not JSON, or has no number under "power", gives 0 and not an error.
double powerOf(const QByteArray& jsonLine) {
    return QJsonDocument::fromJson(jsonLine).object()[QStringLiteral("power")].toDouble();
}

// Counts exact matches only, so the other queries and settings sent to the meter do not add to it.
int powerQueries(const MeterSimulator& meter) {
    const std::vector<std::string> commands = meter.commands();
    return static_cast<int>(std::count(commands.begin(), commands.end(), "?pw%"));
}

// The state column `laserpower ports` gives COM1.
QByteArray portState(const CliProgram& program) {
    // Each call runs the program once more and reads the first line it prints, so COM1 has to be
    // listed first. The state is the fourth tab-separated field; a missing line or field gives an
    // empty array, which a polling caller takes as "not yet".
    const CliResult ports = program.run({QStringLiteral("ports")});
    EXPECT_EQ(ports.exitCode, 0) << text(ports.err);
    return outputLines(ports.out).value(0).split('\t').value(3);
}

// For "serve" and 4242 this is "shared (laserpower serve, process 4242)", compared whole with the
// state column.
QByteArray sharedBy(const char* program, qint64 pid) {
    return QByteArray("shared (laserpower ") + program + ", process " + QByteArray::number(pid) +
           ")";
}

// `laserpower serve` holding a meter whose laser is nearly dark, as for a zero calibration.
class CliSharingServed : public testing::Test {
protected:
    // The port link and the laser power are set before `serve` starts, so it finds COM1 and a
    // nearly dark laser from its first look.
    CliSharingServed() {
        meter.linkAs(program.portsDir().toStdString(), 1);
        meter.setLaserPower(0.37);
        serve = std::make_unique<Running>(program, QStringList{QStringLiteral("serve")});
    }
    // The wait is here and not in the constructor because ASSERT returns from its function, which
    // a constructor does not allow. When it fails, the test body is skipped.
    void SetUp() override {
        ASSERT_TRUE(
            waitUntil([&] { return portState(program) == sharedBy("serve", serve->pid()); }, 5000));
    }

    CliProgram program;
    MeterSimulator meter{SimOptions::deterministic()};
    // Declared last, so it is destroyed first: the process is gone before the simulator and the
    // folders it uses.
    std::unique_ptr<Running> serve;
};

TEST(CliSharing, PortsGivesTheSocketASharedMeterIsServedOn) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    Running watch(program, {QStringLiteral("watch")});
    // The first line shows that the watch has the meter, so `ports` is not asked too early.
    ASSERT_TRUE(watch.nextLine()) << text(watch.process().readAllStandardError());
    const CliResult ports = program.run({QStringLiteral("ports")});
    ASSERT_EQ(ports.exitCode, 0) << text(ports.err);
    const QList<QByteArray> fields = outputLines(ports.out).value(0).split('\t');
    // Fatal, because the state and the socket path are taken by index below, as fields 3 and 4.
    ASSERT_EQ(fields.size(), 5) << text(ports.out);
    EXPECT_EQ(fields[3], sharedBy("watch", watch.pid()));
    // A meter on a pseudo-terminal is served as dev-pts-N, where a script connects to it.
    const QString socketPath = QString::fromUtf8(fields[4]);
    // The name comes from the simulator's device path and not from COM1, which is only a link to
    // it.
    EXPECT_EQ(socketPath, program.runtimeDir() + QStringLiteral("/laserpower/") +
                              meterSocketName(QString::fromStdString(meter.devicePath())));
    // The check above would follow any change in meterSocketName; this one holds the name to a
    // literal form.
    EXPECT_TRUE(socketPath.contains(QStringLiteral("/dev-pts-"))) << socketPath.toStdString();
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // A socket file can exist with nobody behind it; a connection shows that a program is
    // listening.
    EXPECT_TRUE(socket.waitForConnected(2000)) << socketPath.toStdString();
}

TEST(CliSharing, ProgramsOnOneMeterGetTheHoldersReadingsAndTheMeterHearsOnePace) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    Running watch(program, {QStringLiteral("watch"), QStringLiteral("--format=jsonl")});
    // The watch must have the meter before the others start, or one of them could become the
    // holder.
    ASSERT_TRUE(watch.nextLine()) << text(watch.process().readAllStandardError());
    EXPECT_EQ(portState(program), sharedBy("watch", watch.pid()));

    // Drops what was sent while the watch opened the meter, so the count below covers the measured
    // span, and the first command left is the first one sent after this point.
    meter.clearReceived();
    QElapsedTimer elapsed;
    elapsed.start();
    const CliResult read = program.run(
        {QStringLiteral("read"), QStringLiteral("--count=3"), QStringLiteral("--format=jsonl")});
    const CliResult recorded = program.run(
        {QStringLiteral("record"), QStringLiteral("--interval=0"), QStringLiteral("--points=3"),
         QStringLiteral("--output"), program.file(QStringLiteral("run.txt"))});
    const qint64 spentMs = elapsed.elapsed();
    ASSERT_EQ(read.exitCode, 0) << text(read.err);
    ASSERT_EQ(recorded.exitCode, 0) << text(recorded.err);
    // One reading a cycle of two ticks, whoever reads: three programs polling would ask three
    // times as often.
    EXPECT_LE(powerQueries(meter), spentMs / 400 + 2) << "in " << spentMs << " ms";
    EXPECT_EQ(meter.commands().front(), "?pw%") << "no program opened the meter again";

    // Ended before its output is read, so that the log and the readings collected below are
    // complete.
    EXPECT_EQ(watch.terminate(), 0);
    const QByteArray log = watch.process().readAllStandardError();
    for (const char* joined : {"laserpower read", "laserpower record"}) {
        EXPECT_TRUE(log.contains(QByteArray(" laserpower watch: COM1: ") + joined + " (process "))
            << "the holder tells who joins: " << text(log);
    }
    // The line nextLine took above is not in this set. It was printed before the other programs
    // were started.
    QSet<double> watched;
    for (const QByteArray& line : outputLines(watch.process().readAllStandardOutput())) {
        watched.insert(powerOf(line));
    }
    // Compared as exact doubles: both programs print JSON, and both texts go through the same
    // parser.
    for (const QByteArray& line : outputLines(read.out)) {
        EXPECT_TRUE(watched.contains(powerOf(line))) << "read gave " << line.toStdString();
    }
    QFile data(program.file(QStringLiteral("run.txt")));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    for (const QByteArray& line : outputLines(data.readAll())) {
        // simplified() turns runs of spaces and tabs into one space, so the power is the second
        // column whatever separates the columns.
        const double power = line.simplified().split(' ').value(1).toDouble();
        // Half a unit in the sixth decimal, to allow for rounding in the text file: 12.3456784
        // kept as 12.345678 is 4e-7 off and passes.
        EXPECT_TRUE(std::any_of(watched.begin(), watched.end(),
                                [&](double seen) { return std::abs(seen - power) < 5e-7; }))
            << "record kept " << line.toStdString();
    }
}

TEST(CliSharing, ARunRecordedThroughTheHolderKeepsTheTimeTheHolderTookEachReadingAt) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    Running watch(program, {QStringLiteral("watch"), QStringLiteral("--format=jsonl")});
    ASSERT_TRUE(watch.nextLine()) << text(watch.process().readAllStandardError());
    const QString joined = program.file(QStringLiteral("joined.csv"));
    const CliResult recorded =
        program.run({QStringLiteral("record"), QStringLiteral("--interval=0"),
                     QStringLiteral("--points=8"), QStringLiteral("--output"), joined});
    ASSERT_EQ(recorded.exitCode, 0) << text(recorded.err);
    EXPECT_EQ(watch.terminate(), 0);
    QSet<QString> watched;
    for (const QByteArray& line : outputLines(watch.process().readAllStandardOutput())) {
        const QJsonObject reading = QJsonDocument::fromJson(line).object();
        // Time and power form one key, so a right power with another reading's time does not
        // match. Seventeen significant digits tell any two doubles apart, which makes the match
        // exact.
        watched.insert(reading[QStringLiteral("time")].toString() + ' ' +
                       QString::number(reading[QStringLiteral("power")].toDouble(), 'g', 17));
    }
    QFile csv(joined);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    int rows = 0;
    for (const QByteArray& line : outputLines(csv.readAll())) {
        const QList<QByteArray> fields = line.split(',');
        // Passes over the comment lines and the column titles. The size check also guards
        // fields[2] below.
        if (line.startsWith('#') || fields.size() != 3 || fields[0] == "time") {
            continue;
        }
        ++rows;
        // Built the same way as the keys above, from the first and third columns. The time is
        // compared as text, so the two programs must also write it in the same form.
        const QString reading =
            QString::fromUtf8(fields[0]) + ' ' + QString::number(fields[2].toDouble(), 'g', 17);
        EXPECT_TRUE(watched.contains(reading)) << "record kept " << line.toStdString();
    }
    // Without the count, a file with no rows would pass the loop above unchecked.
    EXPECT_EQ(rows, 8);
}

// A run of this program's own meter beside one `serve` holds, at interval 0: the holder reads at
// the same moments as this program (both tick on the system's 200 ms boundaries), and its
// readings, coming through its socket, may come before or after the first meter's. Each row has
// both, and the joined meter's gain is read through the holder for the header.
TEST(CliSharing, ARunOfAHeldMeterBesideAJoinedOneFillsEveryRowOfBoth) {
    CliProgram program;
    MeterSimulator joined(SimOptions::deterministic());
    MeterSimulator held(SimOptions::deterministic(SimUnit::Watt));
    joined.linkAs(program.portsDir().toStdString(), 1);
    held.linkAs(program.portsDir().toStdString(), 3);
    // Scripted before `serve` starts, so the gain is 1.02 whenever the meter is asked for it.
    joined.scriptReply("?cala%", "cala=1.0200");
    // Given COM1 alone, so that COM3 stays free for `record` to hold itself.
    Running serve(program,
                  {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("COM1")});
    ASSERT_TRUE(
        waitUntil([&] { return portState(program) == sharedBy("serve", serve.pid()); }, 5000));
    const CliResult recorded =
        program.run({QStringLiteral("record"), QStringLiteral("--port"), QStringLiteral("COM3"),
                     QStringLiteral("--port"), QStringLiteral("COM1"), QStringLiteral("--interval"),
                     QStringLiteral("0"), QStringLiteral("--points"), QStringLiteral("12")});
    ASSERT_EQ(recorded.exitCode, 0) << text(recorded.err);
    // With the line ends on both sides the whole header line has to match, so a gain written as
    // 1.0200 would fail.
    EXPECT_TRUE(recorded.out.contains("\r\n# power_COM1_mW.gain: 1.02\r\n")) << text(recorded.out);
    int rows = 0;
    for (const QByteArray& line : outputLines(recorded.out)) {
        const QList<QByteArray> cells = line.trimmed().split(',');
        if (line.startsWith('#') || cells.value(0) == "time") {
            continue;
        }
        ++rows;
        // Fatal because cells[3] is read next. COM3 is named first on the command line and COM1
        // second, so the joined meter has the last cell.
        ASSERT_EQ(cells.size(), 4) << line.toStdString();
        // An exact comparison with the simulator's present reading, though the row was recorded
        // earlier; the deterministic options make this possible. An empty cell would parse as 0.
        EXPECT_EQ(cells[3].toDouble(), joined.reading()) << line.toStdString();
    }
    EXPECT_EQ(rows, 12) << text(recorded.out);
    EXPECT_EQ(serve.terminate(), 0);
}

TEST(CliSharing, AHolderKilledIsReplacedAndNamedAndReadingsGoOnWithinTheUnplugTarget) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    Running holder(program, {QStringLiteral("watch"), QStringLiteral("--format=jsonl")});
    // The client is started only after this line, which settles which of the two holds the meter.
    ASSERT_TRUE(holder.nextLine());
    Running client(program, {QStringLiteral("watch"), QStringLiteral("--format=jsonl")});
    ASSERT_TRUE(client.nextLine()) << text(client.process().readAllStandardError());
    EXPECT_EQ(portState(program), sharedBy("watch", holder.pid()));

    // Empties what is already buffered, so these older lines are not taken for readings made after
    // the kill.
    while (client.process().canReadLine()) {
        client.nextLine();
    }
    // Kept now because processId() is 0 once the process has ended, and the message checked below
    // names this number.
    const qint64 holderPid = holder.pid();
    ::kill(static_cast<pid_t>(holderPid), SIGKILL);
    QElapsedTimer sinceKilled;
    sinceKilled.start();
    // Reaped at once, as a shell or a service manager does: until then its lock file names a
    // process that still exists.
    ASSERT_TRUE(holder.process().waitForFinished(1000));
    // A reading already on its way may still come from the killed holder; the one after the
    // outage comes from the client holding the meter itself.
    std::optional<QByteArray> line;
    // Lines in the first 100 ms are dropped: with one at 40 ms and the next at 900 ms, the second
    // is kept. The loop also stops when no line comes within 3000 ms, and the ASSERT below reports
    // it.
    do {
        line = client.nextLine(3000);
    } while (line && sinceKilled.elapsed() < 100);
    ASSERT_TRUE(line) << text(client.process().readAllStandardError());
    EXPECT_LE(sinceKilled.elapsed(), 2500);
    EXPECT_EQ(portState(program), sharedBy("watch", client.pid()));
    // Nothing was unplugged: the line says who ended and who holds the meter now.
    const QByteArray told = client.process().readAllStandardError();
    // Matched up to the line end, so the message must name the ended process and say nothing more
    // after it.
    EXPECT_TRUE(told.contains(" laserpower watch: COM1: laserpower watch (process " +
                              QByteArray::number(holderPid) +
                              ") ended; the meter is held here now\n"))
        << text(told);
    EXPECT_FALSE(told.contains("unplugged")) << text(told);
    EXPECT_EQ(client.terminate(), 0);
}

// As a supervisor that kills its child and reaps it late leaves it: a zombie whose lock file still
// names a process that exists.
TEST(CliSharing, AHolderKilledAndNotYetReapedIsReplacedAsAnyHolderThatEnded) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    QProcess parent;
    QProcessEnvironment environment = program.environment();
    // The path reaches the shell through the environment and is expanded inside quotes, so spaces
    // in it do no harm.
    environment.insert(QStringLiteral("LP"), QStringLiteral(LASERPOWER_PROGRAM));
    parent.setProcessEnvironment(environment);
    // The shell becomes a sleep that never reaps the holder it started.
    parent.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("\"$LP\" watch --format=jsonl & echo $!; exec sleep 60")});
    // `$!` is the process number of the watch in the background. `exec` keeps the shell's own
    // process number, so the sleep is now the parent of that watch.
    ASSERT_TRUE(parent.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return parent.canReadLine(); }, 5000));
    const auto holder = static_cast<pid_t>(parent.readLine().trimmed().toLongLong());
    // toLongLong gives 0 for text that is not a number, and kill with 0 would signal this test's
    // own process group.
    ASSERT_GT(holder, 0);
    // The holder writes into the parent's pipe, not to a Running, so `ports` is asked whether it
    // has the meter yet.
    ASSERT_TRUE(waitUntil([&] { return portState(program) == sharedBy("watch", holder); }, 5000));
    Running client(program, {QStringLiteral("watch"), QStringLiteral("--format=jsonl")});
    ASSERT_TRUE(client.nextLine()) << text(client.process().readAllStandardError());
    while (client.process().canReadLine()) {
        client.nextLine();
    }

    ::kill(holder, SIGKILL);
    QElapsedTimer sinceKilled;
    sinceKilled.start();
    std::optional<QByteArray> line;
    do {
        line = client.nextLine(3000);
    } while (line && sinceKilled.elapsed() < 100);
    // In this file the state letter follows the program name in parentheses, so ") Z " marks a
    // zombie. Looked at after the client's line has come, it shows that the takeover did not wait
    // for the reaping.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(holder));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stat.readAll().contains(") Z ")) << "the holder is still a zombie";
    ASSERT_TRUE(line) << text(client.process().readAllStandardError());
    EXPECT_LE(sinceKilled.elapsed(), 2500);
    EXPECT_EQ(portState(program), sharedBy("watch", client.pid()));
    EXPECT_EQ(client.terminate(), 0);
    // Ends the sleep early. The zombie then passes to another parent, which can reap it.
    parent.kill();
    parent.waitForFinished();
}

TEST_F(CliSharingServed, ACalibrationBesideAnotherProgramsIsRefusedAtOnce) {

    Running first(program, {QStringLiteral("zero")});
    // The second calibration may start only once the first has reached the meter; otherwise either
    // of them could be the one refused.
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> commands = meter.commands();
            return std::find(commands.begin(), commands.end(), "deloft%") != commands.end();
        },
        10000));
    const CliResult second = program.run({QStringLiteral("zero")});
    EXPECT_EQ(second.exitCode, 4);
    EXPECT_TRUE(second.err.contains("The meter is busy with a zero calibration started by "
                                    "laserpower zero (process " +
                                    QByteArray::number(first.pid()) + ")."))
        << text(second.err);
    EXPECT_NE(first.process().state(), QProcess::NotRunning)
        << "refused while the first one's calibration was under way";

    ASSERT_TRUE(first.process().waitForFinished(10000));
    EXPECT_EQ(first.process().exitCode(), 0) << text(first.process().readAllStandardError());
    const std::vector<std::string> commands = meter.commands();
    // Counted after the first has finished, so a refused request that was merely put off until
    // then would show as a second command.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "deloft%"), 1)
        << "one zero calibration reached the meter";
    EXPECT_EQ(serve->terminate(), 0);
}

TEST_F(CliSharingServed, AZeroCalibrationFromAClientIsWhatEveryProgramSeesAfter) {

    const CliResult zero = program.run({QStringLiteral("zero")});
    ASSERT_EQ(zero.exitCode, 0) << text(zero.err);
    const qsizetype sent = zero.out.indexOf("; sent ");
    // indexOf gives -1 when the text is missing, and the slice below would then begin at a
    // meaningless place.
    ASSERT_GE(sent, 0) << text(zero.out);
    // "; sent " is 7 characters long, so "; sent calb=-0.1" leaves "calb=-0.1". The exact text is
    // kept because `info` is searched for it below.
    const QByteArray command = zero.out.mid(sent + 7).trimmed();
    // The laser still gives 0.37 above zero, so the offset that cancels it is negative.
    EXPECT_TRUE(command.startsWith("calb=-")) << text(zero.out);
    EXPECT_LT(meter.calb(), 0.0) << "the meter took the new zero offset";
    // Another program joining afterwards reads the zero offset the first one set.
    const CliResult info = program.run({QStringLiteral("info")});
    ASSERT_EQ(info.exitCode, 0) << text(info.err);
    EXPECT_TRUE(info.out.contains("(" + command + ")\n")) << text(info.out);

    EXPECT_EQ(serve->terminate(), 0);
    const QByteArray log = serve->process().readAllStandardError();
    EXPECT_TRUE(log.contains("serving on ")) << text(log);
    EXPECT_TRUE(log.contains("laserpower zero (process ")) << text(log);
    // What `serve` has to say goes to standard error; its standard output stays empty even after
    // clients have joined.
    EXPECT_TRUE(serve->process().readAllStandardOutput().isEmpty());
}

// A holder that answers a gain calibration as a holder busy with another program's zero
// calibration does, so that the refusal reaches the command line whatever the timing.
TEST(CliSharing, AProcedureRefusedByTheHolderEndsWithItsReasonAndExit4) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    const QString folder = program.runtimeDir() + QStringLiteral("/laserpower");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Owner-only rights, 0700, whatever the umask left mkpath with.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QLocalServer holder;
    // Listens under the name made from the meter's device path, where the program looks for a
    // holder. The server lives in this process and answers only while the event loop runs.
    ASSERT_TRUE(
        holder.listen(folder + '/' + meterSocketName(QString::fromStdString(meter.devicePath()))));
    // Process 4242 need not exist; the same text is looked for in the program's error output at
    // the end.
    const QByteArray refusal =
        "The meter is busy with a zero calibration started by laserpower zero (process 4242).";
    // The greeting is sent as soon as a program connects, without being asked, and the readings
    // follow it.
    QObject::connect(&holder, &QLocalServer::newConnection, [&] {
        QLocalSocket* client = holder.nextPendingConnection();
        HelloEvent hello;
        hello.holder = "laserpower zero (process 4242)";
        hello.port = "COM1";
        hello.device = meter.devicePath();
        hello.tickInterval = 200ms;
        client->write(encodeMeterEvent(hello));
        // A reading every cycle, as a holder sends them.
        auto* readings = new QTimer(client);
        // The socket owns the timer and is also the context of the connection, so no reading is
        // written to a socket that has been deleted. The pointer is captured by copy because the
        // local variable ends with the outer lambda.
        QObject::connect(readings, &QTimer::timeout, client, [client] {
            client->write(encodeMeterEvent(ReadingEvent{12.5, 0}));
        });
        // Two of the 200 ms ticks announced in the greeting.
        readings->start(400);
        QObject::connect(client, &QLocalSocket::readyRead, [client, &refusal] {
            // One signal can bring several requests or only part of one; an unfinished line stays
            // buffered until the rest arrives.
            while (client->canReadLine()) {
                const ParsedRequest parsed = parseMeterRequest(client->readLine().trimmed());
                // Any other request, or one that does not parse, is left without an answer.
                if (parsed.request && parsed.request->kind == MeterRequestKind::CalibrateGain) {
                    // The reason goes out before the end of the procedure, so the program has it
                    // by the time it learns that the calibration is over.
                    client->write(
                        encodeMeterEvent(FailedEvent{FailureKind::Busy, refusal.toStdString()}));
                    client->write(encodeMeterEvent(
                        ProcedureEndedEvent{MeterProcedure::GainCalibration, "whoever"}));
                }
            }
        });
    });

    // Started and not run to its end, so that waitUntil can turn the event loop the holder above
    // depends on.
    Running gain(program, {QStringLiteral("gain"), QStringLiteral("--reference=150")});
    ASSERT_TRUE(waitUntil([&] { return gain.process().state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(gain.process().exitCode(), 4);
    EXPECT_TRUE(gain.process().readAllStandardError().contains(refusal));
    // COM1 is linked to the simulator all along, so an empty list means that everything went
    // through the socket.
    EXPECT_TRUE(meter.commands().empty()) << "the joined program never opened the meter";
}

TEST(CliSharing, OneAdapterUnderTwoComNumbersIsOneMeter) {
    CliProgram program;
    MeterSimulator meter;
    meter.linkAs(program.portsDir().toStdString(), 1);
    const QString otherPorts = program.file(QStringLiteral("other-ports"));
    ASSERT_TRUE(QDir().mkpath(otherPorts));
    // The same simulator gets a second name in a folder of its own, so each program sees one port:
    // COM1 for the watch, COM3 for the others.
    meter.linkAs(otherPorts.toStdString(), 3);
    Running watch(program, {QStringLiteral("watch")});
    ASSERT_TRUE(watch.nextLine());

    // The variable set in front of the command holds for that command alone. `read` therefore
    // knows only COM3, and has to find the holder by the device behind it.
    const CliResult read = program.shell(
        QStringLiteral("LASERPOWER_PORTS_DIR='%1' \"$LP\" read --port COM3").arg(otherPorts));
    EXPECT_EQ(read.exitCode, 0) << text(read.err);
    const CliResult ports =
        program.shell(QStringLiteral("LASERPOWER_PORTS_DIR='%1' \"$LP\" ports").arg(otherPorts));
    EXPECT_TRUE(ports.out.startsWith("COM3\t")) << text(ports.out);
    // The state names the watch although it opened the meter as COM1.
    EXPECT_TRUE(ports.out.contains(sharedBy("watch", watch.pid()))) << text(ports.out);
    EXPECT_EQ(watch.terminate(), 0);
}

} // namespace
} // namespace sharing_test

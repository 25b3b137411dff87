// SPDX-License-Identifier: MIT
// Ended by a signal, the program closes its port and removes its lock file, asking nothing.
#include "headless_program.h"
#include "meter_simulator.h"
#include "serial_link.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace termination_signals_test {
namespace {

// Where QSerialPort locks a pseudo-terminal: /run/lock/LCK..pts_N, or one of the other usual
// lock folders when that one is not writable.
QStringList lockFilesOf(const std::string& devicePath) {
    const QString name =
        QStringLiteral("LCK..") + QString::fromStdString(devicePath).mid(5).replace('/', '_');
    QStringList found;
    for (const QString& folder : {QStringLiteral("/run/lock"), QStringLiteral("/var/lock"),
                                  QStringLiteral("/tmp"), QDir::tempPath()}) {
        if (QFile::exists(QDir(folder).filePath(name))) {
            found << QDir(folder).filePath(name);
        }
    }
    return found;
}

TEST(TerminationSignals, EndTheProgramCleanlyAndFreeThePort) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        QTemporaryDir portsDir;
        MeterSimulator meter(SimOptions::deterministic());
        meter.linkAs(portsDir.path().toStdString(), 1);

        QProcess program;
        startHeadless(program, QStringLiteral(LASERPOWER_PORT_HOLDER), {portsDir.path()});
        ASSERT_TRUE(program.waitForReadyRead(10'000)) << program.readAllStandardError().data();
        ASSERT_EQ(program.readAllStandardOutput().trimmed(), "open");
        ASSERT_FALSE(lockFilesOf(meter.devicePath()).isEmpty()) << "the port is locked while held";

        ::kill(pid_t(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(10'000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(lockFilesOf(meter.devicePath()), QStringList());
        EXPECT_EQ(SerialLink::probe(QString::fromStdString(meter.devicePath())).result,
                  PortAccess::Result::Free);
    }
}

} // namespace
} // namespace termination_signals_test

// SPDX-License-Identifier: MIT
// A program run where nobody can answer a box (a benchmark, a headless helper) ends with the box's
// text and a failure instead of waiting for ever: here the notice of a lost run, which a folder
// with an old journal brings up as soon as the port is chosen.
#include "headless_program.h"
#include "meter_simulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace unanswerable_box_test {
namespace {

TEST(UnanswerableBox, EndsAHeadlessProgramWithItsTextInsteadOfWaitingForEver) {
    QTemporaryDir portsDir;
    QTemporaryDir stateHome;
    MeterSimulator meter(SimOptions::deterministic());
    meter.linkAs(portsDir.path().toStdString(), 1);
    const QString journals = stateHome.filePath(QStringLiteral("laserpower"));
    const QString journal = journals + QStringLiteral("/run-20260101-120000.txt");
    ASSERT_TRUE(QDir().mkpath(journals));
    QFile lost(journal);
    ASSERT_TRUE(lost.open(QIODevice::WriteOnly));
    lost.write("0.00    200.8 \r\n");
    lost.close();
    QFile(journal + QStringLiteral(".open")).open(QIODevice::WriteOnly);

    QProcess program;
    QProcessEnvironment stateFolder;
    stateFolder.insert(QStringLiteral("XDG_STATE_HOME"), stateHome.path());
    startHeadless(program, QStringLiteral(LASERPOWER_PORT_HOLDER), {portsDir.path()}, stateFolder);
    const bool ended = program.waitForFinished(10'000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the program waits for an answer nobody can give";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    const QString told = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(told.contains("laserpower: The run started at 2026-01-01 12:00:00 ended without "
                              "being saved; its 1 points are in " +
                              journal + "."))
        << told.toStdString();
}

} // namespace
} // namespace unanswerable_box_test

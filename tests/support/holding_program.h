// SPDX-License-Identifier: MIT
// Starts laserpower's command line as another program holding a meter of the test's ports, as an
// operator's `watch` in a terminal would: without a display, its ports those linked in
// `portsDir`. True once it has printed its first reading.
#pragma once

#include <QProcess>

inline bool startHoldingProgram(QProcess& program, const QString& portsDir,
                                const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LASERPOWER_PORTS_DIR"), portsDir);
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LASERPOWER_PROGRAM), arguments);
    return program.waitForReadyRead(5000);
}

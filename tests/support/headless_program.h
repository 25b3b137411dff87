// SPDX-License-Identifier: MIT
// Starts one of the test programs as its own process, headless, in this process's environment
// with `extra` added.
#pragma once

#include <QProcess>

inline void startHeadless(QProcess& program, const QString& path, const QStringList& arguments,
                          const QProcessEnvironment& extra = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(extra);
    program.setProcessEnvironment(environment);
    program.start(path, arguments);
}

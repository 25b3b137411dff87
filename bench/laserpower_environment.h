// SPDX-License-Identifier: MIT
// The environment a benchmark starts the laserpower program in: its ports are the simulated
// meter's, and no display is offered, as on a machine without one.
#pragma once

#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment laserpowerEnvironment(const QString& portsDir) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("LASERPOWER_PORTS_DIR"), portsDir);
    return environment;
}

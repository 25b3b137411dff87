// SPDX-License-Identifier: MIT
// The simulated meter in a process of its own, linked as COM1 (or another number) of a ports
// folder, reading in mW (or W), so that its work stays out of the figures of the process measured.
// It ends with the benchmark, however the benchmark ends. Needs LASERPOWER_METER_SIM, the
// simulator's path.
#pragma once

#include <QProcess>
#include <QString>
#include <csignal>
#include <sys/prctl.h>

class MeterSimProcess {
public:
    explicit MeterSimProcess(const QString& portsDir, int comNumber = 1,
                             const QString& unit = QStringLiteral("mW")) {
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QStringLiteral(LASERPOWER_METER_SIM),
                        {QStringLiteral("--ports-dir"), portsDir, QStringLiteral("--com"),
                         QString::number(comNumber), QStringLiteral("--unit"), unit});
        // It prints its line once the link is in place.
        m_process.waitForReadyRead(5000);
    }
    ~MeterSimProcess() {
        m_process.terminate();
        m_process.waitForFinished(2000);
    }
    MeterSimProcess(const MeterSimProcess&) = delete;
    MeterSimProcess& operator=(const MeterSimProcess&) = delete;

private:
    QProcess m_process;
};

// SPDX-License-Identifier: MIT
// The laserpower program started by a benchmark, in the environment of laserpower_environment.h:
// it ends with the benchmark, however the benchmark ends, and is asked to end when let go.
#pragma once

#include "laserpower_environment.h"

#include <QProcess>
#include <QStringList>
#include <csignal>
#include <sys/prctl.h>

class LaserpowerProcess {
public:
    // Started at once; the caller's handlers of its output, connected before the event loop next
    // runs, miss nothing.
    LaserpowerProcess(const QString& portsDir, const QStringList& arguments,
                      QProcess::ProcessChannelMode channels = QProcess::SeparateChannels) {
        m_process.setProcessEnvironment(laserpowerEnvironment(portsDir));
        m_process.setProcessChannelMode(channels);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QStringLiteral(LASERPOWER_PROGRAM), arguments);
    }
    ~LaserpowerProcess() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    LaserpowerProcess(const LaserpowerProcess&) = delete;
    LaserpowerProcess& operator=(const LaserpowerProcess&) = delete;

    QProcess& process() { return m_process; }
    const QProcess& process() const { return m_process; }

private:
    QProcess m_process;
};

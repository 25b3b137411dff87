// SPDX-License-Identifier: MIT
#include "port_lock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace port_lock_test {
namespace {

// A child process that waits to be killed; the test decides whether and when it is reaped.
class ChildProcess {
public:
    ChildProcess() : m_pid(::fork()) {
        if (m_pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~ChildProcess() {
        ::kill(m_pid, SIGKILL);
        reap();
    }
    pid_t pid() const { return m_pid; }
    // Killed and left unreaped, as a parent that never waits leaves it: a zombie.
    void killWithoutReaping() {
        ::kill(m_pid, SIGKILL);
        siginfo_t info{};
        ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT);
    }
    void reap() {
        if (!m_reaped) {
            ::waitpid(m_pid, nullptr, 0);
            m_reaped = true;
        }
    }

private:
    pid_t m_pid;
    bool m_reaped = false;
};

// A lock file naming `pid`, in the temporary folder, the last place serial programs look.
class TemporaryLock {
public:
    TemporaryLock() {
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_folder.path()));
    }
    ~TemporaryLock() { qputenv("TMPDIR", m_previousTmp); }
    void name(qint64 pid) {
        QFile file(QDir(m_folder.path()).filePath(QStringLiteral("LCK..") + kDeviceName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::number(pid).rightJustified(10, ' ') + "\n");
    }

    static inline const QString kDeviceName =
        QStringLiteral("laserpower-lock-test-%1").arg(::getpid());
    static inline const QString kDevicePath = QStringLiteral("/dev/") + kDeviceName;

private:
    QTemporaryDir m_folder;
    QByteArray m_previousTmp;
};

TEST(PortLock, OnlyAProcessThatHasNotEndedHoldsThePort) {
    TemporaryLock lock;
    ChildProcess child;

    lock.name(child.pid());
    const PortLock held = portLock(TemporaryLock::kDevicePath);
    EXPECT_EQ(held.state, PortLock::State::HeldByOther) << "a running process";
    EXPECT_EQ(held.ownerPid, child.pid());

    child.killWithoutReaping();
    EXPECT_EQ(portLock(TemporaryLock::kDevicePath).state, PortLock::State::None)
        << "a zombie, killed and not reaped, holds nothing";

    child.reap();
    EXPECT_EQ(portLock(TemporaryLock::kDevicePath).state, PortLock::State::None)
        << "a process that is gone";
}

} // namespace
} // namespace port_lock_test

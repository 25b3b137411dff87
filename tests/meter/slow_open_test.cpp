// SPDX-License-Identifier: MIT
// A port that takes long to open, as one whose lock file another program keeps on a disk that
// does not answer: the first open and the open after an unplug wait for it beside the event loop,
// which goes on running, and the meter is had once the port opens.
#include "held_meter.h"
#include "port_meter.h"
#include "session_reports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace slow_open_test {
namespace {

using namespace std::chrono_literals;

// A lock file for the device that is a FIFO nobody writes to: reading it, as every open does to
// learn who holds the port, waits until release(). Released at the latest after a few seconds, so
// that an open that waits in the caller's thread ends the test rather than hanging it.
class SlowLockFile {
public:
    explicit SlowLockFile(const std::string& devicePath)
        : m_path(m_folder.filePath(QStringLiteral("LCK..") +
                                   QString::fromStdString(devicePath).mid(5).replace('/', '_'))) {
        EXPECT_EQ(::mkfifo(QFile::encodeName(m_path).constData(), 0644), 0);
        m_lastResort = std::thread([this] {
            std::unique_lock lock(m_mutex);
            m_released.wait_for(lock, 5s, [this] { return m_done; });
            lock.unlock();
            release();
        });
    }
    ~SlowLockFile() {
        {
            const std::scoped_lock lock(m_mutex);
            m_done = true;
        }
        m_released.notify_one();
        m_lastResort.join();
    }
    SlowLockFile(const SlowLockFile&) = delete;
    SlowLockFile& operator=(const SlowLockFile&) = delete;

    // The reader waiting in its open sees an empty lock file, which names no holder, as does one
    // that comes later.
    void release() {
        const QByteArray path = QFile::encodeName(m_path);
        const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const QByteArray emptyFile = path + ".empty";
        ::close(::open(emptyFile.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ::rename(emptyFile.constData(), path.constData());
        if (writer >= 0) {
            ::close(writer);
        }
        std::scoped_lock lock(m_mutex);
        m_done = true;
    }

private:
    QTemporaryDir m_folder;
    // Lock files are looked for in the temporary folder too, last.
    EnvironmentSetting m_temporaryFolder{"TMPDIR", QFile::encodeName(m_folder.path())};
    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
    std::thread m_lastResort;
};

// Runs the event loop until `done`, at most 3 s; how many times a 5 ms timer fired meanwhile.
int timerBeatsUntil(const std::function<bool()>& done) {
    int beats = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&beats] { ++beats; });
    beat.start(5);
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return beats;
}

class SlowOpen : public SessionReports {
protected:
    // The event loop runs on while the open waits; once the port opens, the open ends with it.
    void expectTheLoopRunsUntilReleased(SlowLockFile& lock, const std::function<bool()>& opened) {
        EXPECT_FALSE(opened()) << "opened in the caller's thread, whose event loop waited for it";
        QElapsedTimer spell;
        spell.start();
        EXPECT_GE(timerBeatsUntil([&] { return spell.elapsed() >= 100; }), 2);
        EXPECT_FALSE(opened()) << "opened before the lock file could be read";
        lock.release();
        timerBeatsUntil(opened);
        EXPECT_TRUE(opened());
    }

    QTemporaryDir runtimeDir;
    EnvironmentSetting runtime{"XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path())};
};

TEST_F(SlowOpen, TheFirstOpenLeavesTheEventLoopRunning) {
    PortMeter opening(clock, PortMap::fromDirectory(portsDir.path()), "laserpower (process 1)");
    std::optional<PortOpening> told;
    SlowLockFile lock(meter.devicePath());
    opening.startOpening(1, [&](const PortOpening& opening) { told = opening; });
    expectTheLoopRunsUntilReleased(lock, [&] { return told.has_value(); });
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->access.result, PortAccess::Result::Free);
    ASSERT_NE(opening.held(), nullptr);
    EXPECT_TRUE(opening.held()->isOpen());
    EXPECT_TRUE(opening.servedAt().has_value()) << "served to the other programs as ever";
}

TEST_F(SlowOpen, TheOpenAfterAnUnplugLeavesTheEventLoopRunningAndTheMeterComesBack) {
    open();
    meter.setFault(SimFault::HangUp);
    std::filesystem::remove(portsDir.filePath("COM1").toStdString());
    runFor(1s);
    ASSERT_EQ(session.linkState(), MeterSession::LinkState::Unplugged);

    MeterSimulator replugged(SimOptions::deterministic(SimUnit::Watt));
    replugged.linkAs(portsDir.path().toStdString(), 1);
    SlowLockFile lock(replugged.devicePath());
    // The tick that finds the device again; an attempt is due every few ticks.
    for (int i = 0; i < 8 && !session.port().openPending(); ++i) {
        clock.advance(session.tickInterval());
        session.tick();
    }
    EXPECT_TRUE(session.port().openPending());
    expectTheLoopRunsUntilReleased(lock, [&] { return session.port().isOpen(); });
    EXPECT_EQ(session.linkState(), MeterSession::LinkState::Lost) << "probed as a lost meter";
    replugged.waitForCommands(1, kSimulatorWait);
    EXPECT_EQ(replugged.commands(), Strings({"?ST%"}));

    clock.advance(session.tickInterval());
    session.tick();
    completeReadOf(session.port(), replugged);
    EXPECT_EQ(session.linkState(), MeterSession::LinkState::Answering);
    EXPECT_EQ(session.unit(), PowerUnit::Watt) << "the unit of the meter now plugged in";
}

} // namespace
} // namespace slow_open_test

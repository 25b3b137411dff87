// SPDX-License-Identifier: MIT
// Ports that exist but cannot be had: held by another program's flock, refused to this user, or
// locked by a file that an ended program left behind; and devices that appear after start.
#include "fake_clock.h"
#include "form1.h"
#include "port_choice.h"
#include "port_meter_of.h"
#include "pseudo_terminal.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace port_access_test {
namespace {

// Where serial programs lock a device, /run/lock/LCK..pts_N for /dev/pts/N.
QString lockFilePath(const QString& devicePath) {
    return QStringLiteral("/run/lock/LCK..") + QString(devicePath).mid(5).replace('/', '_');
}

// A bare pseudo-terminal stands for the device: no simulator thread runs, so a child process
// forked from the test can run the window's code safely.
class PortAccessTest : public testing::Test {
protected:
    PortAccessTest() {
        // The pseudo-terminal's number is ours now, but a program another test killed while it
        // held that number may have left its lock file; as another user, it would stand in the way.
        QFile::remove(lockFilePath(device()));
        QFile::setPermissions(portsDir.path(), QFile::permissions(portsDir.path()) |
                                                   QFileDevice::ExeOther | QFileDevice::ReadOther);
        QFile::link(QString::fromStdString(terminal.slavePath()), portsDir.filePath("COM1"));
        form =
            std::make_unique<TForm1>(application, clock, PortMap::fromDirectory(portsDir.path()));
    }

    void choose(const QString& text) { choosePort(*form, text); }

    QString device() const { return QString::fromStdString(terminal.slavePath()); }

    // Runs `check` in a child process as the unprivileged user nobody and returns what it
    // printed. Root may open every device, so only another user meets these refusals.
    static std::string asNobody(const std::function<std::string()>& check) {
        int output[2];
        if (::pipe(output) != 0) {
            return "no pipe";
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(output[0]);
            std::string result = "could not become nobody";
            if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
                result = check();
            }
            [[maybe_unused]] const auto written = ::write(output[1], result.data(), result.size());
            ::_exit(0);
        }
        ::close(output[1]);
        std::string result;
        char buffer[512];
        for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
            result.append(buffer, std::size_t(got));
        }
        ::close(output[0]);
        ::waitpid(child, nullptr, 0);
        return result;
    }

    std::string listedAndShown() const {
        std::string text = "listed:" + std::to_string(form->ComboBox1->count()) +
                           " open:" + (portHeldOpen(*form) ? "yes" : "no");
        for (const ShownBox& box : dialogs.shown) {
            text += '\n';
            text += box.text.toStdString();
        }
        return text;
    }

    PseudoTerminal terminal;
    QTemporaryDir portsDir;
    QTemporaryDir emptyDir;
    ScriptedDialogs dialogs;
    TApplication application{dialogs, QStringLiteral("laserpower")};
    FakeClock clock;
    std::unique_ptr<TForm1> form;
};

// A lock file naming a process, as serial programs leave them in /run/lock.
class LockFile {
public:
    LockFile(const QString& devicePath, qint64 pid) : m_path(lockFilePath(devicePath)) {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(pid).rightJustified(10, ' ') + "\n");
        }
    }
    ~LockFile() { QFile::remove(m_path); }
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// A process that has ended, as a crashed serial program is once its lock file is left behind.
qint64 endedProcess() {
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ::waitpid(ended, nullptr, 0);
    return ended;
}

// What this process is called, as the system shows it to others.
QString thisProgramsName() {
    QFile comm(QStringLiteral("/proc/self/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                          : QString();
}

TEST_F(PortAccessTest, APortHeldByAnotherProgramsFlockIsNeitherListedNorOpened) {
    const int other = ::open(terminal.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    form->FormCreate(form.get());
    EXPECT_EQ(form->ComboBox1->count(), 0);
    choose("COM1");
    EXPECT_FALSE(portHeldOpen(*form));
    EXPECT_EQ(
        dialogs.messages(),
        QStringList({QStringLiteral("Failed to open port!\nCOM1 (%1) is held by another "
                                    "program: %2 (process %3).")
                         .arg(QString::fromStdString(terminal.slavePath()), thisProgramsName())
                         .arg(::getpid())}));

    ::flock(other, LOCK_UN);
    choose("COM1");
    ASSERT_TRUE(portHeldOpen(*form));
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the program holds the port by flock too";
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(other);
}

TEST_F(PortAccessTest, ADeviceThatAppearsAfterStartCanBeOpenedByItsNumber) {
    QList<SerialDevice> devices;
    form =
        std::make_unique<TForm1>(application, clock, PortMap::fromDevices([&] { return devices; }));
    form->FormCreate(form.get());
    EXPECT_EQ(form->ComboBox1->count(), 0);

    devices = {{device(), QString()}};
    choose("COM1");
    EXPECT_TRUE(portHeldOpen(*form)) << dialogs.messages().join(" ").toStdString();
}

TEST_F(PortAccessTest, ADeviceThisUserMayNotOpenIsExplainedWithTheFix) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a check as another user";
    }
    const std::string shown = asNobody([this] {
        form->FormCreate(form.get());
        choose(QString()); // nothing listed, nothing typed
        choose("COM1");
        return listedAndShown();
    });
    const std::string advice = "You may not use the serial device " + device().toStdString() +
                               ". Add yourself to the dialout group (sudo usermod -aG dialout "
                               "$USER), then log out and in again.";
    EXPECT_EQ(shown, "listed:0 open:no\n" + advice + "\n" + advice);
}

TEST_F(PortAccessTest, ALockFileLeftByAnEndedProgramThatCannotBeRemovedIsNamed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to leave a lock file another user may not remove";
    }
    const LockFile lock(device(), endedProcess());
    ASSERT_TRUE(QFile::exists(lock.path()));
    ::chmod(terminal.slavePath().c_str(), 0666); // so only the lock file stands in the way
    const std::string advice = " is locked by " + lock.path().toStdString() +
                               ", which a program that has ended left behind and which you may "
                               "not remove. Remove it as its owner or administrator (sudo rm " +
                               lock.path().toStdString() + ") and try again.";
    // The port chosen is told in the words that explain the empty list.
    for (const char* typed : {"COM1", ""}) {
        SCOPED_TRACE(typed);
        const std::string shown = asNobody([&] {
            form->FormCreate(form.get());
            choose(QString::fromLatin1(typed));
            return listedAndShown();
        });
        EXPECT_EQ(shown, "listed:0 open:no\nCOM1 (" + device().toStdString() + ")" + advice);
    }
    EXPECT_TRUE(QFile::exists(lock.path()));
}

TEST_F(PortAccessTest, OkOnAnEmptyListNamesTheProgramHoldingThePort) {
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    const QString com1 = "COM1 (" + device() + ") is held by another program: ";
    const struct {
        const char* how;
        std::function<std::function<void()>()> hold; // gives what lets go again
        QString shown;
    } holders[] = {
        {"a flock",
         [this] {
             const int fd = ::open(terminal.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
             ::flock(fd, LOCK_EX | LOCK_NB);
             return std::function<void()>([fd] { ::close(fd); });
         },
         com1 + thisProgramsName() + " (process " + QString::number(::getpid()) + ")."},
        {"a lock file of a running program",
         [&] {
             auto lock = std::make_shared<LockFile>(device(), other.processId());
             return std::function<void()>([lock]() mutable { lock.reset(); });
         },
         com1 + "sleep (process " + QString::number(other.processId()) + ")."},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.how);
        const std::function<void()> letGo = holder.hold();
        dialogs.shown.clear();
        form->FormCreate(form.get());
        choose(QString());
        letGo();
        EXPECT_EQ(form->ComboBox1->count(), 0);
        EXPECT_FALSE(portHeldOpen(*form));
        EXPECT_EQ(dialogs.errors(), QStringList({holder.shown}));
    }
    other.kill();
    other.waitForFinished();
}

TEST_F(PortAccessTest, OkWithNoDeviceAtAllSaysSoInsteadOfAConversionError) {
    form = std::make_unique<TForm1>(application, clock, PortMap::fromDirectory(emptyDir.path()));
    form->FormCreate(form.get());
    choose(QString());
    EXPECT_EQ(dialogs.errors(), QStringList({"No serial device was found. Plug in the meter, type "
                                             "its port (such as COM1) and press OK again."}));
}

} // namespace
} // namespace port_access_test

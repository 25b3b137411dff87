// SPDX-License-Identifier: MIT
// Where a meter's socket lives: one safe file name per device, a folder of the user's that nobody
// else may enter, and a system folder whose sockets the device's group may use.
#include "held_meter.h"
#include "qt_printers.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace meter_socket_path_test {
namespace {

// The tests follow a socket's address from device to use: meterSocketName turns the device into a
// file name, holderSocketAddress prepares the folder around it, MeterServer::listen binds the
// socket there, and joinerSocketPaths finds it again from the joining side. Folders and devices
// are temporary or made up, and later steps in a test build on the folder or socket that earlier
// steps left, so their order matters. Modes are read with lstat, which reports a link itself and
// not what it leads to.
mode_t modeOf(const QString& path) {
    struct stat state {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &state), 0) << path.toStdString();
    // The mask drops the file type and keeps the permission, set-id and sticky bits: a folder's
    // 040700 becomes 0700, while a stray sticky bit would still make the comparison fail.
    return state.st_mode & 07777;
}

TEST(MeterSocketName, IsOneSafeFileNameForEachDevice) {
    // The leading slash goes, later ones become dashes, and a space or colon becomes an
    // underscore. Parts that are ".." vanish, so "/nowhere/../../x" gives "nowhere-x". A name that
    // would start with a dot, or be empty, gets "device" in front, so it is neither hidden nor
    // blank.
    const struct {
        const char* device;
        const char* name;
    } cases[] = {
        {"/dev/ttyUSB0", "dev-ttyUSB0"},
        {"/dev/serial-nowhere/tty ACM:0", "dev-serial-nowhere-tty_ACM_0"},
        {"/nowhere/../../x", "nowhere-x"},
        {"/.hidden/tty", "device.hidden-tty"},
        {"", "device"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(meterSocketName(QString::fromUtf8(c.device)), QString::fromLatin1(c.name))
            << c.device;
    }
    MeterSimulator meter;
    const QTemporaryDir ports;
    const std::filesystem::path link = meter.linkAs(ports.path().toStdString(), 4);
    const QString name = meterSocketName(QString::fromStdString(link.string()));
    // The expected name is built from the device itself: /dev/pts/3 would give "dev-pts-3".
    // Programs that reach one device through different links therefore meet at the same socket
    // name.
    EXPECT_EQ(name, QString::fromStdString(meter.devicePath()).mid(1).replace('/', '-'))
        << "a link is named after the device it leads to";
}

TEST(MeterSocketFolder, IsTheUsersAloneOrRefused) {
    const QTemporaryDir runtime;
    // The user's folder is derived from this variable, so it has to be set before the first
    // address is asked for.
    const EnvironmentSetting setting("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = runtime.path() + QStringLiteral("/laserpower");

    const MeterSocketAddress address = holderSocketAddress(QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(address.path, folder + QStringLiteral("/dev-ttyUSB0"));
    EXPECT_EQ(address.scope, MeterSocketAddress::Scope::User);
    EXPECT_EQ(modeOf(folder), 0700u);

    // A plain file is enough here: the joining side lists a path that exists in an acceptable
    // folder without first checking that something answers. The second folder passed does not
    // exist, so it adds no path.
    QFile planted(folder + QStringLiteral("/dev-ttyUSB0"));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    EXPECT_EQ(joinerSocketPaths(QStringLiteral("/dev/ttyUSB0"), runtime.path() + "/none"),
              QStringList({address.path}));

    // The folder exists by now, so this covers one found with the wrong mode: it is refused, not
    // quietly set back to 0700. The holding side throws, while the joining side just gets an empty
    // list.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    try {
        holderSocketAddress(QStringLiteral("/dev/ttyUSB0"));
        ADD_FAILURE() << "a folder open to others was used";
    } catch (const MeterSocketError& error) {
        EXPECT_EQ(error.Message(),
                  folder + QStringLiteral(" is open to other users (mode 0755); it must be 0700."));
    }
    EXPECT_TRUE(
        joinerSocketPaths(QStringLiteral("/dev/ttyUSB0"), runtime.path() + "/none").isEmpty())
        << "a socket in a folder others may write to is not trusted";

    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The old folder has to be gone first, as a link is not made over an existing name. The link
    // leads to the temporary folder, which is itself closed to others, so a check that followed
    // the link would find nothing to refuse.
    ASSERT_TRUE(QFile::link(runtime.path(), folder));
    EXPECT_THROW(holderSocketAddress(QStringLiteral("/dev/ttyUSB0")), MeterSocketError)
        << "a link in the folder's place may lead anywhere";
}

TEST_F(HeldMeter, AServiceWithoutAUserSessionSharesItsSocketWithTheDevicesGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a socket the terminal's group takes root";
    }
    // With no runtime folder for the user, the address falls back to the system folder passed as
    // the second argument.
    const EnvironmentSetting noSession("XDG_RUNTIME_DIR", QByteArray());
    const QString systemFolder = runtimeDir.path() + QStringLiteral("/run-laserpower");
    const MeterSocketAddress address =
        holderSocketAddress(holder.device().devicePath, systemFolder);
    EXPECT_EQ(address.scope, MeterSocketAddress::Scope::System);
    EXPECT_EQ(modeOf(systemFolder), 0755u);

    MeterServer service(holder, [](const std::string&) {});
    service.listen(address);
    // The folder's 0755 lets everyone reach the socket but only the owner add or remove files, so
    // the socket's own mode decides who connects. Connecting takes write permission, which 0660
    // gives to the owner and to the group compared below.
    EXPECT_EQ(modeOf(address.path), 0660u);
    struct stat socket {};
    struct stat device {};
    ASSERT_EQ(::stat(QFile::encodeName(address.path).constData(), &socket), 0);
    ASSERT_EQ(::stat(meter.devicePath().c_str(), &device), 0);
    EXPECT_EQ(socket.st_gid, device.st_gid);
    EXPECT_EQ(joinerSocketPaths(holder.device().devicePath, systemFolder),
              QStringList({address.path}));
}

TEST_F(HeldMeter, ASocketLeftByAnEndedHolderIsTakenAndOneThatAnswersIsNot) {
    const MeterSocketAddress address = holderSocketAddress(QStringLiteral("/dev/ttyACM9"));
    {
        // A holder killed before it could take its socket away leaves the file behind.
        const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The zeroed struct supplies the null byte that ends the path, since the copy below takes
        // the characters alone.
        sockaddr_un place{};
        place.sun_family = AF_UNIX;
        const QByteArray file = QFile::encodeName(address.path);
        std::copy(file.begin(), file.end(), place.sun_path);
        // Binding creates the socket file, and closing the descriptor does not remove it. What
        // stays behind is a file with no listener, where a connect is refused at once.
        EXPECT_EQ(::bind(left, reinterpret_cast<const sockaddr*>(&place), sizeof place), 0);
        ::close(left);
    }
    ASSERT_TRUE(QFileInfo::exists(address.path));
    MeterServer next(holder, [](const std::string&) {});
    next.listen(address);
    EXPECT_TRUE(RawClient(address.path).connected);

    // Both servers are given the same holder, so what turns the second one away is the answering
    // socket and not a different meter.
    MeterServer thief(holder, [](const std::string&) {});
    try {
        thief.listen(address);
        ADD_FAILURE() << "a socket that answers was taken";
    } catch (const MeterServeError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Another program already serves this meter on ") +
                                       address.path + QLatin1Char('.'));
    }
    EXPECT_TRUE(RawClient(address.path).connected) << "the first holder still serves";
}

TEST_F(HeldMeter, ASocketWhoseHolderTakesNoMoreConnectionsIsNeitherWaitedForNorTaken) {
    const MeterSocketAddress address = holderSocketAddress(QStringLiteral("/dev/ttyACM8"));
    // A holder that has stopped accepting, its queue of one waiting connection full: a connect to
    // it could only wait.
    const int stuck = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un place{};
    place.sun_family = AF_UNIX;
    const QByteArray file = QFile::encodeName(address.path);
    std::copy(file.begin(), file.end(), place.sun_path);
    ASSERT_EQ(::bind(stuck, reinterpret_cast<const sockaddr*>(&place), sizeof place), 0);
    // Linux still queues one connection with a backlog of 0, so the client below fills the queue.
    // A further connect gets neither an acceptance nor the refusal that marks an abandoned socket,
    // and has to count as a live holder.
    ASSERT_EQ(::listen(stuck, 0), 0);
    const RawClient waiting(address.path);
    ASSERT_TRUE(waiting.connected);

    MeterServer next(holder, [](const std::string&) {});
    try {
        next.listen(address);
        ADD_FAILURE() << "the socket of a program that still listens was taken";
    } catch (const MeterServeError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Another program already serves this meter on ") +
                                       address.path + QLatin1Char('.'));
    }
    struct stat socketFile {};
    EXPECT_EQ(::lstat(file.constData(), &socketFile), 0) << "its socket is left where it is";
    ::close(stuck);
}

TEST(MeterSocketFolder, APathTooLongForASocketIsRefusedClearly) {
    const QTemporaryDir deep;
    // The 120 letters alone exceed the 107 usable bytes, however short the temporary path is, yet
    // they are a valid folder name. The folder is really made, so that length is the only reason
    // left to fail.
    const QString folder = deep.path() + QLatin1Char('/') + QString(120, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    QTemporaryDir ports;
    MeterSimulator meter;
    meter.linkAs(ports.path().toStdString(), 1);
    FakeClock clock;
    SerialMeter holder(clock, PortMap::fromDirectory(ports.path()), "laserpower (process 1)");
    MeterServer server(holder, [](const std::string&) {});
    const QString path = folder + QStringLiteral("/dev-ttyUSB0");
    try {
        // The address is put together by hand, without holderSocketAddress, so the length check
        // must come from listen itself.
        server.listen({path, MeterSocketAddress::Scope::User});
        ADD_FAILURE() << "a path longer than a socket takes was used";
    } catch (const MeterServeError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The socket path ") + path +
                                       QStringLiteral(" is longer than the 107 bytes the system "
                                                      "allows."));
    }
}

} // namespace
} // namespace meter_socket_path_test

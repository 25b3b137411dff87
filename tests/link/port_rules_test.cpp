// SPDX-License-Identifier: MIT
// The port rules without a window: the names the operator types, which device each COM number
// stands for, and how an unplugged adapter is found again.
#include "port_map.h"
#include "port_names.h"

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace port_rules_test {
namespace {

TEST(PortNames, AreTheListsNamesAndTheDeviceNamesFormedFromThem) {
    EXPECT_EQ(portListName(7), "COM7");
    // The digits come back as text; a name too short to hold them gives an empty string, not an
    // error.
    EXPECT_EQ(portNumberPart("COM12"), "12");
    EXPECT_EQ(portNumberPart("CO"), "");
    EXPECT_EQ(portDeviceName(9, "com9"), "com9") << "below 10 the text as chosen";
    EXPECT_EQ(portDeviceName(10, "COM10"), "\\\\.\\COM10");
}

// Case is ignored and the device prefix is accepted, but the rest must match exactly: no spaces,
// sign, leading zero or trailing text. The number may have nine digits at most, which keeps it
// within an int; 1234567890 would still fit but has ten, so it is refused.
TEST(PortNames, OnlyANameThatNamesAPortGivesItsNumber) {
    const struct {
        const char* name;
        std::optional<int> number;
    } cases[] = {
        {"COM3", 3},
        {"com3", 3},
        {"\\\\.\\COM12", 12},
        {"\\\\.\\com25", 25},
        {"COM999999999", 999999999},
        {"COM0", std::nullopt},
        {"COM03", std::nullopt},
        {"COM-1", std::nullopt},
        {"COM", std::nullopt},
        {"LPT1", std::nullopt},
        {"COM1 ", std::nullopt},
        {" COM1", std::nullopt},
        {"COM1/../x", std::nullopt},
        {"COM1234567890", std::nullopt},
        {"\\\\?\\COM1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(portNumberOfDeviceName(QString::fromLatin1(c.name)), c.number) << c.name;
    }
}

// Device names linked to distinct character devices, so that the device a number stands for can
// be told apart without real serial ports.
class PortMapping : public testing::Test {
protected:
    // Makes a link called name that points to target and returns the link's own path, not the
    // target's. The target need not be a serial port, only a device with a path of its own.
    QString linkedDevice(const QString& name, const QString& target) {
        const QString path = m_dir.filePath(name);
        QFile::link(target, path);
        return path;
    }

    // Each test gets a new folder, so names such as ttyUSB0 can be used again with other targets.
    QTemporaryDir m_dir;
};

// The devices are listed out of order and must come out as ttyS0, ttyS2, ttyS10, ttyACM0, ttyUSB0,
// ttyUSB1. ttyS10 follows ttyS2 because the numbers are compared as numbers; as text it would come
// first.
TEST_F(PortMapping, NumbersBuiltInPortsThenModemsThenUsbAdaptersEachByItsNumber) {
    const QList<SerialDevice> listed = {
        {linkedDevice("ttyUSB1", "/dev/zero"), "usb-b"},
        {linkedDevice("ttyS10", "/dev/urandom"), {}},
        {linkedDevice("ttyACM0", "/dev/full"), "usb-m"},
        {linkedDevice("ttyS2", "/dev/random"), {}},
        {linkedDevice("ttyUSB0", "/dev/tty"), "usb-a"},
        {linkedDevice("ttyS0", "/dev/null"), {}},
    };
    const PortMap map = PortMap::fromDevices([&] { return listed; });
    // Indexed by COM number less one. These are the link targets, because the map reports the
    // device a link leads to.
    const char* const expected[] = {"/dev/null", "/dev/random", "/dev/urandom",
                                    "/dev/full", "/dev/tty",    "/dev/zero"};
    for (int number = 1; number <= 6; ++number) {
        const std::optional<MappedPort> port = map.port(number);
        ASSERT_TRUE(port) << number;
        EXPECT_EQ(port->devicePath, expected[number - 1]) << "COM" << number;
    }
    EXPECT_FALSE(map.port(0));
    EXPECT_FALSE(map.port(7));
    EXPECT_EQ(map.port(6)->identity, "usb-b");
}

// COM4 is a dangling link, COM5 leads to a regular file and COM6 is no link, so none of them
// counts. The link ttyS0 does lead to a device, but its name carries no COM number, so it must not
// turn up as COM1.
TEST_F(PortMapping, AFolderOfLinksNamesItsPortsAndOnlySerialDevicesCount) {
    QTemporaryDir ports;
    QFile::link("/dev/null", ports.filePath("COM3"));
    QFile::link(m_dir.filePath("missing"), ports.filePath("COM4"));
    QFile regular(m_dir.filePath("notes.txt"));
    // Opening creates the file; without it COM5 would be another dangling link and test the same
    // thing as COM4.
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    QFile::link(regular.fileName(), ports.filePath("COM5"));
    QFile(ports.filePath("COM6")).open(QIODevice::WriteOnly); // a file, not a link
    QFile::link("/dev/null", ports.filePath("ttyS0"));
    const PortMap map = PortMap::fromDirectory(ports.path());
    const struct {
        int number;
        std::optional<QString> device;
    } cases[] = {
        {3, QStringLiteral("/dev/null")},
        {4, std::nullopt},
        {5, std::nullopt},
        {6, std::nullopt},
        {1, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<MappedPort> port = map.port(c.number);
        EXPECT_EQ(port ? std::optional<QString>(port->devicePath) : std::nullopt, c.device)
            << "COM" << c.number;
    }
}

TEST_F(PortMapping, AnUnpluggedAdapterIsFoundAgainByItsIdentityUnderAnotherName) {
    QList<SerialDevice> listed = {{linkedDevice("ttyUSB0", "/dev/zero"), "usb-0403-6001-A1"}};
    // The lambda holds a reference to the list, so the map sees the later change when it asks
    // again; a copy would keep showing the old devices.
    PortMap map = PortMap::fromDevices([&] { return listed; });
    // The built-in port now takes number 1 and pushes the adapter to 2, so going by the old number
    // would open the wrong device.
    listed = {{linkedDevice("ttyS0", "/dev/null"), {}},
              {linkedDevice("ttyUSB1", "/dev/full"), "usb-0403-6001-A1"}};
    const std::optional<MappedPort> again = map.portAgain(1, "usb-0403-6001-A1");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->devicePath, "/dev/full") << "the same adapter, not COM1's new device";

    // An identity may also be the path of a link. This one is in no listing, yet it is resolved to
    // its target.
    const QString byId = linkedDevice("usb-FTDI_A1-if00-port0", "/dev/random");
    const std::optional<MappedPort> followed = map.portAgain(1, byId);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->devicePath, "/dev/random") << "a stable link is followed";

    EXPECT_EQ(map.portAgain(1, {})->devicePath, "/dev/null") << "without an identity, COM1";
    // The fall back to the number is for an empty identity only; a known adapter that is absent
    // must not be replaced by whatever is COM1 now.
    EXPECT_FALSE(map.portAgain(1, "usb-gone")) << "an adapter that is not back";
}

} // namespace
} // namespace port_rules_test

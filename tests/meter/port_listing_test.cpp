// SPDX-License-Identifier: MIT
// The ports as the window and the command line list them, with the laserpower that holds a busy
// one.
#include "held_meter.h"
#include "port_listing.h"

namespace port_listing_test {
namespace {

// One port map with a held port 1 and a free port 3 is listed twice, first by looking at the ports
// alone and then by also asking for holders. Only the second listing fills in sharedBy, and that
// turns the busy port from unusable to usable. Its access result stays Busy throughout, and
// unoffered() passes that on with the number and device.
TEST_F(HeldMeter, ListsEachPortWithItsAccessAndTheLaserpowerThatHoldsABusyOne) {
    MeterSimulator free;
    free.linkAs(portsDir.path().toStdString(), 3);
    PortMap ports = PortMap::fromDirectory(portsDir.path());
    // A system folder that does not exist keeps a laserpower running on the test machine out of
    // the results.
    const QString noSystemFolder = runtimeDir.filePath(QStringLiteral("none"));

    const std::vector<ListedPort> unasked = listedPorts(ports);
    // The size is asserted because the lines below index both entries. Numbers come from the
    // links, so 3 follows 1 without renumbering.
    ASSERT_EQ(unasked.size(), 2U);
    EXPECT_EQ(unasked[0].number, 1);
    EXPECT_EQ(unasked[0].access.result, PortAccess::Result::Busy);
    EXPECT_FALSE(unasked[0].sharedBy);
    EXPECT_FALSE(unasked[0].usable());
    EXPECT_EQ(unasked[1].number, 3);
    EXPECT_EQ(unasked[1].device.devicePath.toStdString(), free.devicePath());
    EXPECT_EQ(unasked[1].access.result, PortAccess::Result::Free);
    EXPECT_TRUE(unasked[1].usable());

    const std::vector<ListedPort> asked = listedPortsWithHolders(ports, noSystemFolder);
    ASSERT_EQ(asked.size(), 2U);
    ASSERT_TRUE(asked[0].sharedBy);
    EXPECT_EQ(asked[0].sharedBy->name, kHolderName);
    EXPECT_EQ(asked[0].sharedBy->socketPath, server->socketPath());
    EXPECT_TRUE(asked[0].usable());
    EXPECT_FALSE(asked[1].sharedBy);
    const UnofferedPort unoffered = asked[0].unoffered();
    EXPECT_EQ(unoffered.number, 1);
    EXPECT_EQ(unoffered.devicePath.toStdString(), meter.devicePath());
    EXPECT_EQ(unoffered.access.result, PortAccess::Result::Busy);
}

TEST(PortListing, TellsStableDeviceNames) {
    struct Case {
        const char* path;
        bool stable;
    };
    // Names under by-id and by-path follow the adapter or its socket, while ttyUSB0 depends on the
    // order of detection. "/dev/serialx" shows that sharing the first letters with "/dev/serial/"
    // is not enough.
    const Case cases[] = {
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", true},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", true},
        {"/dev/ttyUSB0", false},
        {"/dev/pts/3", false},
        {"", false},
        {"/dev/serialx", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isStableDeviceName(QString::fromLatin1(c.path)), c.stable) << c.path;
    }
}

} // namespace
} // namespace port_listing_test

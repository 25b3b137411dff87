// SPDX-License-Identifier: MIT
// The state `laserpower ports` gives each port: a device this user may not open is told with the
// fix in the window's words (port_refusal_test.cpp).
#include "cli_port.h"

#include <gtest/gtest.h>

namespace port_state_test {
namespace {

TEST(PortsList, SaysEachPortsStateAndTheFixForADeviceThisUserMayNotOpen) {
    const struct {
        PortAccess access;
        std::string state;
    } cases[] = {
        {PortAccess(PortAccess::Result::Free), "free"},
        {PortAccess(PortAccess::Result::Busy), "busy"},
        {PortAccess(PortAccess::Result::Busy, {}, QStringLiteral("minicom (process 42)")),
         "busy (minicom (process 42))"},
        {PortAccess(PortAccess::Result::StaleLock, QStringLiteral("/var/lock/LCK..ttyUSB0")),
         "busy (lock file /var/lock/LCK..ttyUSB0 left by an ended program)"},
        {PortAccess(PortAccess::Result::PermissionDenied),
         "not permitted. Add yourself to the dialout group (sudo usermod -aG dialout $USER), then "
         "log out and in again"},
        {PortAccess(PortAccess::Result::Unavailable), "unavailable"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(portStateText(c.access), c.state);
    }
}

} // namespace
} // namespace port_state_test

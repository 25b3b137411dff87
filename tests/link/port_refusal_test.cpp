// SPDX-License-Identifier: MIT
// Why a port list lacks what it lacks: a sentence a device, in port order, with the fix where
// there is one.
#include "port_refusal.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace port_refusal_test {
namespace {

using Result = PortAccess::Result;

const QString kDialoutFix = QStringLiteral("Add yourself to the dialout group (sudo usermod -aG "
                                           "dialout $USER), then log out and in again.");

TEST(UnofferedPorts, EachDeviceIsNamedWithWhyItIsNotOffered) {
    const struct {
        const char* name;
        std::vector<UnofferedPort> ports;
        QStringList lines;
    } cases[] = {
        {"nothing found",
         {},
         {"No serial device was found. Plug in the meter, type its port (such as COM1) and press "
          "OK again."}},
        {"held by a known program",
         {{2, "/dev/ttyUSB0", {Result::Busy, {}, "minicom (process 4242)"}}},
         {"COM2 (/dev/ttyUSB0) is held by another program: minicom (process 4242)."}},
        {"held, holder unknown",
         {{1, "/dev/ttyS0", {Result::Busy}}},
         {"COM1 (/dev/ttyS0) is held by another program."}},
        {"a lock file left behind",
         {{3, "/dev/ttyACM0", {Result::StaleLock, "/run/lock/LCK..ttyACM0"}}},
         {"COM3 (/dev/ttyACM0) is locked by /run/lock/LCK..ttyACM0, which a program that has "
          "ended left behind and which you may not remove. Remove it as its owner or "
          "administrator (sudo rm /run/lock/LCK..ttyACM0) and try again."}},
        {"not a terminal",
         {{4, "/home/op/notes", {Result::Unavailable}}},
         {"COM4 (/home/op/notes) is not a serial device that can be opened."}},
        {"several, refused ones together and last",
         {{1, "/dev/ttyS0", {Result::PermissionDenied}},
          {2, "/dev/ttyUSB0", {Result::Busy}},
          {3, "/dev/ttyUSB1", {Result::PermissionDenied}}},
         {"COM2 (/dev/ttyUSB0) is held by another program.",
          "You may not use the serial device /dev/ttyS0, /dev/ttyUSB1. " + kDialoutFix}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unofferedPortsExplanation(c.ports), c.lines);
    }
}

} // namespace
} // namespace port_refusal_test

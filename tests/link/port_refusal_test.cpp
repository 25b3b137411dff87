// SPDX-License-Identifier: MIT
// Why a port list lacks what it lacks, and why a port chosen cannot be opened: a sentence a
// device, in port order, with the fix where there is one.
#include "port_refusal.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace port_refusal_test {
namespace {

using Result = PortAccess::Result;

// Both tests expect this sentence after a permission refusal, so a change to the advice is made
// here once.
const QString kDialoutFix = QStringLiteral("Add yourself to the dialout group (sudo usermod -aG "
                                           "dialout $USER), then log out and in again.");

// Ports come in as number, path and access, and the whole list of lines is compared, so order and
// count matter. The last row shows the one departure from port order: COM1 and COM3 are both
// refused to the user, so they share a single sentence placed after COM2's, which gives their
// paths without their numbers.
TEST(UnofferedPorts, EachDeviceIsNamedWithWhyItIsNotOffered) {
    const struct {
        const char* name;
        // The access is filled in order: result, lock file, holder. A row that stops early leaves
        // the rest empty, so {Result::Busy} has no holder and its sentence ends without a colon
        // and name.
        std::vector<UnofferedPort> ports;
        // One line for each device, except that refused ones are merged; with no port at all there
        // is still one line, telling the operator what to do.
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

// The sentences match the list's, but here they start from the name the operator chose, which may
// be a COM number or a path.
TEST(PortRefusal, APortChosenIsToldWhyItCannotBeOpenedAsTheListWouldSay) {
    // The identity is left empty, since no expected sentence mentions it.
    const MappedPort usb0{QStringLiteral("/dev/ttyUSB0"), {}};
    const QString lockFile = QStringLiteral("/var/lock/LCK..ttyUSB0");
    const struct {
        const char* name;
        // A name that already is the device path is not repeated in brackets: COM4 gives "COM4
        // (/dev/ttyUSB0)", while /dev/ttyUSB0 stands alone.
        QString portName;
        // Without a device the access has nothing to describe, so that row leaves it at its
        // defaults and expects the missing device to be named as the reason.
        std::optional<MappedPort> device;
        PortAccess access;
        // No value means the port may be opened. An empty string would not compare equal to it, so
        // a refusal without words fails the test.
        std::optional<QString> refusal;
    } cases[] = {
        {"free", "COM4", usb0, {Result::Free}, std::nullopt},
        {"no device", "COM9", std::nullopt, {}, "COM9 has no serial device behind it."},
        {"held by a known program",
         "COM4",
         usb0,
         {Result::Busy, {}, "python3 (process 2008)"},
         "COM4 (/dev/ttyUSB0) is held by another program: python3 (process 2008)."},
        {"held, holder unknown",
         "COM4",
         usb0,
         {Result::Busy},
         "COM4 (/dev/ttyUSB0) is held by another program."},
        {"named by its path",
         "/dev/ttyUSB0",
         usb0,
         {Result::Busy},
         "/dev/ttyUSB0 is held by another program."},
        {"a lock file left behind",
         "COM4",
         usb0,
         {Result::StaleLock, lockFile},
         "COM4 (/dev/ttyUSB0) is locked by /var/lock/LCK..ttyUSB0, which a program that has ended "
         "left behind and which you may not remove. Remove it as its owner or administrator (sudo "
         "rm /var/lock/LCK..ttyUSB0) and try again."},
        {"refused to this user",
         "COM4",
         usb0,
         {Result::PermissionDenied},
         "You may not use the serial device /dev/ttyUSB0. " + kDialoutFix},
        {"not a terminal",
         "COM4",
         usb0,
         {Result::Unavailable},
         "COM4 (/dev/ttyUSB0) is not a serial device that can be opened."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(portRefusal(c.portName, c.device, c.access), c.refusal);
    }
}

} // namespace
} // namespace port_refusal_test

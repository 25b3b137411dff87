// SPDX-License-Identifier: MIT
// The port names the operator sees and types ("COM7") and the device names formed from them.
#pragma once

#include <QString>
#include <optional>

inline constexpr int kFirstListedPort = 1;
inline constexpr int kLastListedPort = 25;

// "COM" followed by the number: the name shown in the port list.
QString portListName(int number);

// "COM3 (shared)": a port another laserpower holds, offered to be joined through it.
QString sharedPortListName(int number);
// The chosen text without the mark of a shared port.
QString withoutSharedMark(const QString& chosenText);
// The text after its first three characters: the number part of a chosen port name.
QString portNumberPart(const QString& chosenText);

// The name a port is opened under: "\\.\COMn" for n of 10 or more, else the chosen text itself.
QString portDeviceName(int number, const QString& chosenText);

// The port number a device name stands for ("COM3", "com3", "\\.\COM12"), or nothing when the
// name names no port (a zero or negative number, leading zeros, anything else).
std::optional<int> portNumberOfDeviceName(const QString& deviceName);

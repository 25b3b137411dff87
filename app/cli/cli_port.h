// SPDX-License-Identifier: MIT
// The port a subcommand uses: named as the window numbers it or by its device path, or the one
// free port; and the ports subcommand's list.
#pragma once

#include "port_access.h"
#include "port_map.h"

#include <optional>
#include <string>

struct PortChoice {
    PortMap ports;
    int number = 1;
    std::string name; // "COM1", or the path as given
};

// COM<n> (any case) through PortMap::fromEnvironment(), a path as a map of that one device
// (a /dev/serial/... link followed to wherever its adapter goes), or with nothing named the one
// free port. Throws CliExit: kExitUsage when no port or several are free, with the list;
// kExitPortRefused for a COM number with no serial device behind it or a path that is none.
PortChoice choosePort(const std::optional<std::string>& named);

// "COM3" for COM3 in any case, as the program names the ports it numbers; a path as it is.
std::string portNameAsGiven(const std::string& named);

// A port's state as `laserpower ports` lists it: "free", "busy (minicom (process 42))", or for a
// device this user may not open "not permitted." and what lets the user open it.
std::string portStateText(const PortAccess& access);

// `laserpower ports`: a line per port with a device, tab-separated: name, device, stable name
// or "-", state, and for a shared port the path of its holder's socket. Returns the exit code.
int listPorts();

// Why the chosen port cannot be opened and what fixes it, for exit 3; empty when it can.
std::string refusalText(const PortChoice& choice, const std::optional<MappedPort>& device,
                        const struct PortAccess& access);

// SPDX-License-Identifier: MIT
// The ports as the window and the command line offer them: each numbered port with a device,
// whether it can be had and, busy, which laserpower holds it.
#pragma once

#include "holder_search.h"
#include "port_access.h"
#include "port_map.h"
#include "port_refusal.h"

#include <QString>
#include <optional>
#include <vector>

struct ListedPort {
    int number = 0;
    MappedPort device;
    PortAccess access;
    // The laserpower that holds and serves it, for a busy port whose holder was asked.
    std::optional<MeterHolder> sharedBy;

    // Free, or joined through the laserpower that holds it.
    bool usable() const { return access.result == PortAccess::Result::Free || sharedBy; }
    UnofferedPort unoffered() const { return {number, device.devicePath, access}; }
};

// Each numbered port with a device, the map read afresh first so that adapters plugged in since
// are listed, with its access as tried now; no holder asked yet.
std::vector<ListedPort> listedPorts(PortMap& ports);
// The same, the holder of each busy port asked in turn and waited for: for the command line,
// which has no window to keep answering meanwhile.
std::vector<ListedPort>
listedPortsWithHolders(PortMap& ports, const QString& systemFolder = kSystemMeterSocketFolder);

// Where port `number`'s device really is, links resolved, so that two names of one adapter are
// known as one; empty for a port without a device.
QString deviceOfPort(const PortMap& ports, int number);

// A device's name that stays with its adapter whatever it is plugged into: the system's
// /dev/serial/... links.
bool isStableDeviceName(const QString& path);

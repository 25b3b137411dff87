// SPDX-License-Identifier: MIT
// Listing the ports.
#include "port_listing.h"

#include "port_names.h"
#include "serial_link.h"

#include <QFileInfo>

// Uses the map as last refreshed. Also empty when the mapped device no longer exists, so two empty
// results do not mean the same adapter.
QString deviceOfPort(const PortMap& ports, int number) {
    const std::optional<MappedPort> device = ports.port(number);
    return device ? QFileInfo(device->devicePath).canonicalFilePath() : QString();
}

std::vector<ListedPort> listedPorts(PortMap& ports) {
    ports.refresh();
    std::vector<ListedPort> listed;
    for (int number = kFirstListedPort; number <= kLastListedPort; ++number) {
        if (const std::optional<MappedPort> device = ports.port(number)) {
            // The last field, sharedBy, stays empty here, so a busy port is not usable() until its
            // holder is found.
            listed.push_back({number, *device, SerialLink::probe(device->devicePath), {}});
        }
    }
    return listed;
}

std::vector<ListedPort> listedPortsWithHolders(PortMap& ports, const QString& systemFolder) {
    std::vector<ListedPort> listed = listedPorts(ports);
    for (ListedPort& port : listed) {
        // A free port needs no holder, and one refused for another reason stays as it is.
        if (port.access.result == PortAccess::Result::Busy) {
            port.sharedBy = meterHolder(port.device.devicePath, systemFolder);
        }
    }
    return listed;
}

// Judges the text alone, so pass the path before its links are resolved: "/dev/ttyUSB0" is not
// stable, though a stable link may lead to it.
bool isStableDeviceName(const QString& path) {
    return path.startsWith(QStringLiteral("/dev/serial/"));
}

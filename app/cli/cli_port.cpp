// SPDX-License-Identifier: MIT
// Choosing the port of a subcommand, and listing the ports.
#include "cli_port.h"

#include "cli_options.h"
#include "port_listing.h"
#include "port_names.h"
#include "port_refusal.h"

#include <QFileInfo>
#include <cstdio>
#include <vector>

namespace {

// "shared (laserpower watch, process 4242)"; a holder that names itself whole, by its name.
std::string sharedText(const MeterHolder& holder) {
    if (holder.process == 0) {
        return "shared (" + holder.name + ")";
    }
    return "shared (" + holder.program + ", process " + std::to_string(holder.process) + ")";
}

// A shared port gets a fifth column, the socket path, and its holder is shown in place of the
// access state, even if that state would say something else. Each entry ends in its own line feed,
// so listPorts() prints the result as it is and choosePort() can append it to an error message.
std::string portLines(const std::vector<ListedPort>& listed) {
    std::string lines;
    for (const ListedPort& port : listed) {
        lines +=
            portListName(port.number).toStdString() + '\t' + port.device.devicePath.toStdString() +
            '\t' +
            (isStableDeviceName(port.device.identity) ? port.device.identity.toStdString() : "-") +
            '\t' +
            (port.sharedBy
                 ? sharedText(*port.sharedBy) + '\t' + port.sharedBy->socketPath.toStdString()
                 : portStateText(port.access)) +
            '\n';
    }
    return lines;
}

} // namespace

// No default case stands here, so a compiler that checks enum switches can point out a Result
// added later. Unavailable leaves the switch and shares the final return with any value outside
// the enum.
std::string portStateText(const PortAccess& access) {
    switch (access.result) {
    case PortAccess::Result::Free:
        return "free";
    case PortAccess::Result::Busy:
        return access.holder.isEmpty() ? "busy" : "busy (" + access.holder.toStdString() + ")";
    case PortAccess::Result::StaleLock:
        return "busy (lock file " + access.lockFile.toStdString() + " left by an ended program)";
    case PortAccess::Result::PermissionDenied:
        return "not permitted. " + dialoutAdvice().toStdString();
    case PortAccess::Result::Unavailable:
        break;
    }
    return "unavailable";
}

PortChoice choosePort(const std::optional<std::string>& named) {
    // Starts from the environment's map with number 1 and an empty name. Each way out below must
    // set the name, and the path case also replaces the map.
    PortChoice choice{PortMap::fromEnvironment(), 1, {}};
    if (!named) {
        std::vector<int> free;
        const std::vector<ListedPort> listed = listedPortsWithHolders(choice.ports);
        for (const ListedPort& port : listed) {
            if (port.usable()) {
                free.push_back(port.number);
            }
        }
        // Only a single free port is chosen without being named. With COM1 and COM3 both free the
        // size is 2, and the user has to decide. The list in the message holds the busy ports too,
        // so one busy port alone gives "no free port" followed by its line and holder.
        if (free.size() != 1) {
            const std::string list = listed.empty() ? "no serial port was found.\n"
                                                    : "the ports are:\n" + portLines(listed);
            throw CliExit(kExitUsage,
                          (free.empty() ? "no free port; " : "more than one free port; ") +
                              std::string("name one with --port; ") + list);
        }
        choice.number = free.front();
        choice.name = portListName(choice.number).toStdString();
        return choice;
    }
    const QString name = QString::fromStdString(*named);
    if (const std::optional<int> number = portNumberOfDeviceName(name)) {
        choice.number = *number;
        choice.name = portListName(*number).toStdString();
        // This asks only whether a device stands behind the number. Whether it can be opened is
        // not checked here; refusalText() words that from a PortAccess the caller supplies.
        if (!choice.ports.port(*number)) {
            throw CliExit(kExitPortRefused,
                          choice.name + " has no serial device behind it; laserpower ports lists "
                                        "the ports there are.");
        }
        return choice;
    }
    if (!name.startsWith(QLatin1Char('/'))) {
        throw CliExit(kExitUsage,
                      "--port takes COM<n> or the path of a serial device, not \"" + *named + "\"");
    }
    // The one device, looked for afresh at every lookup, so that a stable link finds its
    // adapter again under its next name.
    const QString identity = isStableDeviceName(name) ? name : QString();
    // The function is kept inside the returned map and runs after this call has ended, so it
    // captures name and identity by value. Captured by reference, they would dangle.
    choice.ports = PortMap::fromDevices([name, identity] {
        return QList<SerialDevice>{SerialDevice{name, identity}};
    });
    // The map holds one device, so its number is 1 whatever the path. The name stays the path as
    // typed, which messages then repeat.
    choice.number = 1;
    choice.name = *named;
    if (!choice.ports.port(1)) {
        throw CliExit(kExitPortRefused,
                      *named + " is not a serial device; only serial devices are opened.");
    }
    return choice;
}

// Gives each numbered port one spelling, so names can be compared as plain strings: "com3" and
// "COM3" both become "COM3". Paths are not resolved, so two paths to one device stay different
// names.
std::string portNameAsGiven(const std::string& named) {
    const std::optional<int> number = portNumberOfDeviceName(QString::fromStdString(named));
    return number ? portListName(*number).toStdString() : named;
}

int listPorts() {
    PortMap ports = PortMap::fromEnvironment();
    const std::vector<ListedPort> listed = listedPortsWithHolders(ports);
    // The explanation goes to standard error, which leaves standard output empty for a script that
    // reads the list. Finding no port still counts as success.
    if (listed.empty()) {
        for (const QString& line : unofferedPortsExplanation({})) {
            std::fprintf(stderr, "%s\n", qPrintable(line));
        }
        return kExitDone;
    }
    std::fputs(portLines(listed).c_str(), stdout);
    return kExitDone;
}

std::string refusalText(const PortChoice& choice, const std::optional<MappedPort>& device,
                        const PortAccess& access) {
    const std::optional<QString> why =
        portRefusal(QString::fromStdString(choice.name), device, access);
    return why ? "cannot open " + choice.name + ": " + why->toStdString() : std::string();
}

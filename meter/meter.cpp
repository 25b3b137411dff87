// SPDX-License-Identifier: MIT
// What every kind of meter does alike: its listeners, and how a file names its port.
#include "meter.h"

#include <algorithm>
#include <unistd.h>

void Meter::addListener(Listener& listener) {
    m_listeners.push_back(&listener);
}

void Meter::removeListener(Listener& listener) {
    std::erase(m_listeners, &listener);
}

std::string portDescriptionText(int portNumber, const MappedPort& device) {
    QString text = QStringLiteral("COM%1").arg(portNumber);
    if (!device.devicePath.isEmpty()) {
        text += QLatin1Char(' ') + device.devicePath;
    }
    if (device.identity.startsWith(QStringLiteral("/dev/serial/"))) {
        text += QLatin1Char(' ') + device.identity;
    }
    return text.toStdString();
}

std::string requesterNameFor(const std::string& program) {
    return program + " (process " + std::to_string(::getpid()) + ")";
}

std::string holderChangeText(const HolderChange& change) {
    const std::string ended =
        change.ended.empty() ? "the program that held the meter" : change.ended;
    return ended + " ended; the meter is " +
           (change.holdsNow.empty() ? "held here" : "held by " + change.holdsNow) + " now";
}

// SPDX-License-Identifier: MIT
// What every kind of meter does alike: its listeners, and how a file names its port.
#include "meter.h"

#include <QString>
#include <algorithm>
#include <unistd.h>

// Passes a meter's reports to its listeners and words the texts that name ports, requesters,
// holders and procedures. A command goes through send to sendBytes, or comes back to the listeners
// as a failure by way of report, which adds the port name, and pass. The list holds bare pointers,
// so a listener must unsubscribe before it is destroyed. One subscribed twice hears each report
// twice, and a single unsubscribe removes both entries.
void Meter::subscribe(Listener& listener) {
    m_listeners->push_back(&listener);
}

void Meter::unsubscribe(Listener& listener) {
    std::erase(*m_listeners, &listener);
}

void Meter::send(const MeterCommand& command) {
    const std::optional<std::string> bytes = commandBytes(command);
    if (!bytes) {
        report(FailedEvent{FailureKind::Other, unsendableCommandText(command), requesterName()});
        return;
    }
    sendBytes(*bytes);
}

void Meter::report(MeterEvent event) {
    pass(MeterReport{portName(), std::move(event)});
}

// The walk is on a copy, so that a listener added meanwhile waits for the next report; each is
// looked for in the list as it is now, so that one that left is not told.
void Meter::pass(const MeterReport& report) {
    // Sharing ownership keeps the list alive if a listener destroys this meter while being told;
    // the loop below therefore uses locals, not members.
    const std::shared_ptr<const std::vector<Listener*>> listening = m_listeners;
    const std::vector<Listener*> listeners = *listening;
    for (Listener* listener : listeners) {
        if (std::ranges::find(*listening, listener) != listening->end()) {
            listener->heard(report);
        }
    }
}

std::string portDescriptionText(int portNumber, const MappedPort& device) {
    QString text = QStringLiteral("COM%1").arg(portNumber);
    if (!device.devicePath.isEmpty()) {
        text += QLatin1Char(' ') + device.devicePath;
    }
    // Only a /dev/serial/ identity is shown; one of the "usb-" form is left out, giving just "COM3
    // /dev/ttyUSB0".
    if (device.identity.startsWith(QStringLiteral("/dev/serial/"))) {
        text += QLatin1Char(' ') + device.identity;
    }
    return text.toStdString();
}

// Members are initialised in declaration order, so name must stay declared before program, which
// moves programName away.
Requester::Requester(std::string programName, std::int64_t processNumber)
    : name(programName + " (process " + std::to_string(processNumber) + ")"),
      program(std::move(programName)), process(processNumber) {}

Requester requesterNameFor(const std::string& program) {
    return {program, ::getpid()};
}

std::string holderChangeText(const HolderEvent& change) {
    const std::string ended =
        change.ended.empty() ? "the program that held the meter" : change.ended;
    return ended + " ended; the meter is " +
           (change.holdsNow.empty() ? "held here" : "held by " + change.holdsNow) + " now";
}

std::string procedureText(MeterProcedure procedure) {
    switch (procedure) {
    case MeterProcedure::PanelRefresh:
        return "a reading of its calibration data";
    case MeterProcedure::GainCalibration:
        return "a gain calibration";
    case MeterProcedure::ZeroCalibration:
        return "a zero calibration";
    case MeterProcedure::ParameterReading:
        return "a reading of its parameters";
    case MeterProcedure::ParameterStore:
        return "a store of its parameters";
    }
    // Reached only by a value outside the cases above; without a default label, compilers can warn
    // about an enumerator left out.
    return "a procedure";
}

MeterBusyError meterBusyError(MeterProcedure busyWith, const std::string& startedBy) {
    return MeterBusyError(QStringLiteral("The meter is busy with %1 started by %2.")
                              .arg(QString::fromStdString(procedureText(busyWith)),
                                   QString::fromStdString(startedBy)));
}

// SPDX-License-Identifier: MIT
// The meter on the chosen port, held here or joined.
#include "port_meter.h"

#include <QThread>
#include <chrono>

namespace {

// A holder's hello comes at once; a socket that says nothing for this long serves nobody.
constexpr std::chrono::milliseconds kJoinWait{500};
// A laserpower that has just opened the port serves it within this time.
constexpr std::chrono::milliseconds kNewHolderWait{1500};
constexpr unsigned long kRetryPauseMs = 50;

} // namespace

std::optional<std::string> meterHolder(const QString& devicePath, const QString& systemFolder) {
    // Any port number does: the meter is only asked who holds it.
    const std::unique_ptr<SharedMeter> shared =
        joinServedMeter(devicePath, 0, requesterNameFor("laserpower"), kJoinWait, systemFolder);
    if (!shared) {
        return std::nullopt;
    }
    shared->close();
    return shared->holderName();
}

PortMeter::PortMeter(Clock& clock, PortMap ports, std::string requesterName, MeterServer::Log log,
                     QString systemFolder)
    : m_log(std::move(log)), m_systemFolder(std::move(systemFolder)),
      m_serial(clock, std::move(ports), std::move(requesterName)) {
    m_serial.addListener(*this);
}

PortMeter::~PortMeter() {
    m_server.reset();
    m_serial.removeListener(*this);
}

MeterSession::Opening PortMeter::open(int portNumber) {
    m_portNumber = portNumber;
    ports().refresh();
    const std::optional<MappedPort> device = ports().port(portNumber);
    if (!device) {
        return {};
    }
    if (join(*device, portNumber)) {
        return {device, PortAccess(PortAccess::Result::Free)};
    }
    MeterSession::Opening opening = m_serial.open(portNumber);
    if (opening.access.result == PortAccess::Result::Free) {
        serve(*device);
        return opening;
    }
    // Another program holds the port: a laserpower that opened it a moment ago serves it soon.
    if (opening.access.result == PortAccess::Result::Busy) {
        const auto giveUp = std::chrono::steady_clock::now() + kNewHolderWait;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (join(*device, portNumber)) {
                return {device, PortAccess(PortAccess::Result::Free)};
            }
            QThread::msleep(kRetryPauseMs);
        }
    }
    return opening;
}

bool PortMeter::join(const MappedPort& device, int portNumber) {
    std::unique_ptr<SharedMeter> shared = joinServedMeter(
        device.devicePath, portNumber, m_serial.requesterName(), kJoinWait, m_systemFolder);
    if (!shared) {
        return false;
    }
    m_shared = std::move(shared);
    m_shared->addListener(*this);
    // Told by the hello, before this program listened.
    if (const std::optional<ProcedureStartedEvent>& underWay = m_shared->procedureUnderWay()) {
        procedureStarted(underWay->procedure, underWay->startedBy);
    }
    return true;
}

void PortMeter::serve(const MappedPort& device) {
    m_server = std::make_unique<MeterServer>(m_serial, m_log);
    try {
        m_server->listen(holderSocketAddress(device.devicePath, m_systemFolder));
    } catch (const Exception& error) {
        // The meter still works here; only the other programs cannot have it.
        m_log("not shared: " + std::string(error.what()));
        m_server.reset();
    }
}

bool PortMeter::tick() {
    if (!m_shared) {
        return m_serial.tick();
    }
    if (m_shared->holderGone()) {
        takeOver();
    }
    return true;
}

// The holder's port is free once it has ended; whichever program opens it first serves the rest.
void PortMeter::takeOver() {
    ports().refresh();
    const std::optional<MappedPort> device = ports().port(m_portNumber);
    if (!device) {
        return;
    }
    std::unique_ptr<SharedMeter> gone = std::move(m_shared);
    gone->removeListener(*this);
    if (join(*device, m_portNumber)) {
        return;
    }
    if (m_serial.open(m_portNumber).access.result == PortAccess::Result::Free) {
        serve(*device);
        m_log("the program that held the meter ended; it is held here now");
        // Its first queries go out at the next tick; a meter that does not answer them is lost
        // as on any port.
        report([](Meter::Listener& listener) {
            listener.linkStateChanged(MeterLinkState::Answering);
        });
        return;
    }
    m_shared = std::move(gone);
    m_shared->addListener(*this);
}

void PortMeter::close() {
    m_server.reset();
    if (m_shared) {
        m_shared->close();
    }
    m_serial.close();
}

void PortMeter::unitKnown(PowerUnit unit) {
    report([&](Meter::Listener& listener) { listener.unitKnown(unit); });
}

void PortMeter::powerReplied(double power) {
    report([&](Meter::Listener& listener) { listener.powerReplied(power); });
}

void PortMeter::readingAccepted(double power, std::int64_t clockMs) {
    report([&](Meter::Listener& listener) { listener.readingAccepted(power, clockMs); });
}

void PortMeter::panelGainRead(double cala) {
    report([&](Meter::Listener& listener) { listener.panelGainRead(cala); });
}

void PortMeter::panelZeroOffsetRead(double calb) {
    report([&](Meter::Listener& listener) { listener.panelZeroOffsetRead(calb); });
}

void PortMeter::gainCalibrated(const GainCalibrated& result) {
    report([&](Meter::Listener& listener) { listener.gainCalibrated(result); });
}

void PortMeter::zeroCalibrated(const ZeroCalibrated& result) {
    report([&](Meter::Listener& listener) { listener.zeroCalibrated(result); });
}

void PortMeter::parametersRead(const MeterParameters& parameters, const std::string& askedBy) {
    report([&](Meter::Listener& listener) { listener.parametersRead(parameters, askedBy); });
}

void PortMeter::procedureStarted(MeterProcedure procedure, const std::string& startedBy) {
    report([&](Meter::Listener& listener) { listener.procedureStarted(procedure, startedBy); });
}

void PortMeter::procedureEnded(MeterProcedure procedure, const std::string& askedBy) {
    report([&](Meter::Listener& listener) { listener.procedureEnded(procedure, askedBy); });
}

void PortMeter::parametersStored(const std::optional<std::string>& answer) {
    report([&](Meter::Listener& listener) { listener.parametersStored(answer); });
}

void PortMeter::linkStateChanged(MeterLinkState state) {
    report([&](Meter::Listener& listener) { listener.linkStateChanged(state); });
}

void PortMeter::paceChanged(std::chrono::milliseconds tickInterval) {
    report([&](Meter::Listener& listener) { listener.paceChanged(tickInterval); });
}

void PortMeter::failed(std::exception_ptr error, const std::string& askedBy) {
    report([&](Meter::Listener& listener) { listener.failed(error, askedBy); });
}

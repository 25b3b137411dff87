// SPDX-License-Identifier: MIT
// The meter on the chosen port, held here or joined.
#include "port_meter.h"

#include <QEventLoop>
#include <chrono>
#include <utility>

namespace {

// A holder's hello comes at once; a socket that says nothing for this long serves nobody.
constexpr std::chrono::milliseconds kJoinWait{500};
// A laserpower that has just opened the port serves it within this time.
constexpr std::chrono::milliseconds kNewHolderWait{1500};
constexpr std::chrono::milliseconds kRetryPause{50};

} // namespace

PortMeter::PortMeter(Clock& clock, PortMap ports, Requester requester, QString systemFolder)
    : m_systemFolder(std::move(systemFolder)),
      m_serial(clock, std::move(ports), std::move(requester)) {
    m_serial.subscribe(*this);
    m_nextStage.setSingleShot(true);
    QObject::connect(&m_nextStage, &QTimer::timeout, [this] { advance(); });
}

PortMeter::~PortMeter() {
    m_server.reset();
    m_serial.unsubscribe(*this);
}

void PortMeter::startOpening(int portNumber, Opened opened) {
    m_portNumber = portNumber;
    m_opened = std::move(opened);
    ports().refresh();
    m_device = ports().port(portNumber);
    if (!m_device) {
        finishOpening({});
        return;
    }
    m_stage = Stage::Joining;
    searchHolder();
}

PortOpening PortMeter::open(int portNumber) {
    std::optional<PortOpening> result;
    QEventLoop loop;
    startOpening(portNumber, [&](const PortOpening& opening) {
        result = opening;
        loop.quit();
    });
    if (!result) {
        loop.exec();
    }
    return *result;
}

void PortMeter::searchHolder() {
    m_search = std::make_unique<HolderSearch>(m_device->devicePath, m_portNumber,
                                              m_serial.requesterName(), kJoinWait, JoinPurpose::Use,
                                              m_systemFolder, [this] { m_nextStage.start(0); });
    advance();
}

void PortMeter::advance() {
    if (m_stage == Stage::AwaitingNewHolder && !m_search) {
        searchHolder();
        return;
    }
    if (!m_search || m_search->state() == HolderSearch::State::Searching) {
        return;
    }
    if (m_search->state() == HolderSearch::State::Found) {
        holderFound();
    } else {
        m_search.reset();
        noHolderFound();
    }
}

void PortMeter::holderFound() {
    const Stage stage = m_stage;
    const std::string ended = m_shared ? m_shared->holderName() : std::string();
    if (m_shared) {
        m_shared->unsubscribe(*this);
    }
    m_shared = m_search->take();
    m_search.reset();
    m_shared->subscribe(*this);
    m_stage = Stage::Joined;
    // The holder's unit is in its hello; the window titles its chart by it as by a status reply.
    report(UnitEvent{m_shared->unit()});
    // A procedure the hello told of, before this program listened.
    if (const std::optional<ProcedureStartedEvent>& underWay = m_shared->procedureUnderWay()) {
        report(*underWay);
    }
    if (stage == Stage::TakingOver) {
        tookOver({ended, m_shared->holderName()});
        return;
    }
    finishOpening({m_device, PortAccess(PortAccess::Result::Free)});
}

void PortMeter::noHolderFound() {
    if (m_stage == Stage::AwaitingNewHolder) {
        if (m_newHolderDeadline.hasExpired()) {
            finishOpening(m_busyOpening);
        } else {
            m_nextStage.start(kRetryPause);
        }
        return;
    }
    // Opened beside the event loop: a window keeps drawing and answering meanwhile, and a program
    // taking a meter over keeps its run and the clients on its socket.
    m_serial.openInBackground(m_portNumber,
                              [this](const PortOpening& opening) { portTried(opening); });
}

void PortMeter::portTried(const PortOpening& opening) {
    if (opening.access.result == PortAccess::Result::Free) {
        serve(*m_device);
        const bool takingOver = m_stage == Stage::TakingOver;
        m_stage = Stage::Held;
        if (takingOver) {
            const std::string ended = m_shared->holderName();
            m_shared->unsubscribe(*this);
            m_shared.reset();
            tookOver({ended, std::string()});
            // Its first queries go out at the next tick; a meter that does not answer them is
            // lost as on any port.
        } else {
            finishOpening(opening);
        }
        return;
    }
    if (m_stage == Stage::TakingOver) {
        // Whoever has the port now may serve it soon, or it frees: the next tick looks again.
        m_stage = Stage::Joined;
        return;
    }
    // Another program holds the port: a laserpower that opened it a moment ago serves it soon.
    if (opening.access.result == PortAccess::Result::Busy) {
        m_stage = Stage::AwaitingNewHolder;
        m_busyOpening = opening;
        m_newHolderDeadline.setRemainingTime(kNewHolderWait);
        m_nextStage.start(kRetryPause);
        return;
    }
    finishOpening(opening);
}

void PortMeter::finishOpening(const PortOpening& opening) {
    m_nextStage.stop();
    m_search.reset();
    if (opening.access.result != PortAccess::Result::Free || !opening.device) {
        m_stage = Stage::Closed;
    }
    const Opened opened = std::exchange(m_opened, {});
    report(OpenedEvent{opening});
    if (opened) {
        opened(opening);
    }
}

void PortMeter::serve(const MappedPort& device) {
    const MeterLog log = [this](const std::string& line) { report(LogEvent{line}); };
    m_server = std::make_unique<MeterServer>(m_serial, log);
    try {
        m_server->listen(holderSocketAddress(device.devicePath, m_systemFolder));
    } catch (const Exception& error) {
        // The meter still works here; only the other programs cannot have it.
        log("not shared: " + std::string(error.what()));
        m_server.reset();
    }
}

bool PortMeter::tick() {
    if (!m_shared) {
        return m_serial.tick();
    }
    if (m_stage == Stage::Joined && m_shared->holderGone()) {
        takeOver();
    }
    return true;
}

void PortMeter::completePendingRead() {
    if (SerialMeter* meter = held()) {
        meter->session().port().completePendingRead();
    }
}

// The holder's port is free once it has ended; whichever program opens it first serves the rest.
void PortMeter::takeOver() {
    ports().refresh();
    m_device = ports().port(m_portNumber);
    if (!m_device) {
        if (!std::exchange(m_toldUnplugged, true)) {
            report(LinkEvent{MeterLinkState::Unplugged});
        }
        return;
    }
    m_stage = Stage::TakingOver;
    searchHolder();
}

void PortMeter::tookOver(HolderEvent change) {
    report(std::move(change));
    if (std::exchange(m_toldUnplugged, false)) {
        report(LinkEvent{MeterLinkState::Answering});
    }
}

void PortMeter::close() {
    m_nextStage.stop();
    m_search.reset();
    m_stage = Stage::Closed;
    m_server.reset();
    if (m_shared) {
        m_shared->close();
    }
    m_serial.close();
}

void PortMeter::heard(const MeterReport& report) {
    pass(report);
}

std::string PortMeter::holderName() const {
    return m_shared ? m_shared->holderName() : std::string();
}

std::optional<QString> PortMeter::servedAt() const {
    if (!m_server) {
        return std::nullopt;
    }
    return m_server->socketPath();
}

HelloEvent PortMeter::hello() {
    return m_shared ? m_shared->hello() : m_serial.hello();
}

std::unique_ptr<MeterOnPort> meterOnPort(Clock& clock, PortMap ports, Requester requester,
                                         QString systemFolder) {
    return std::make_unique<PortMeter>(clock, std::move(ports), std::move(requester),
                                       std::move(systemFolder));
}

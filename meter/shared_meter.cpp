// SPDX-License-Identifier: MIT
// A meter joined through its holder's socket. Nothing here blocks: the hello and every line after
// it are taken as they come, and a holder that leaves or talks nonsense is gone, never a crash.
#include "shared_meter.h"

#include "overloaded.h"

#include <utility>

namespace {

// Far more than any event; a holder that sends more without a line end is not well.
constexpr qsizetype kMaxEventLineBytes = 64 * 1024;

// The other fields keep their defaults; a caller whose kind needs more, such as a reference or a
// command, fills it in before passing it to request().
MeterRequest requestOf(MeterRequestKind kind) {
    MeterRequest request;
    request.kind = kind;
    return request;
}

} // namespace

// Joining ends in one of two ways: takeHello() accepts the holder's hello, or holderLeft() records
// why there was none. Both go through settleJoining(). Requests made before the connection stands
// are collected in m_unsentRequests.
SharedMeter::SharedMeter(const QString& socketPath, int portNumber, std::string requesterName,
                         std::chrono::milliseconds helloWait, JoinPurpose purpose)
    : m_socketPath(socketPath), m_portNumber(portNumber),
      m_requesterName(std::move(requesterName)) {
    m_helloDeadline.setSingleShot(true);
    QObject::connect(&m_helloDeadline, &QTimer::timeout, &m_socket, [this, helloWait] {
        holderLeft(QStringLiteral("The program on %1 did not say hello within %2 ms.")
                       .arg(m_socketPath)
                       .arg(helloWait.count()));
    });
    // One deadline covers both the connecting and the wait for the hello, counted from
    // construction.
    m_helloDeadline.start(helloWait);
    QObject::connect(&m_socket, &QLocalSocket::readyRead, &m_socket, [this] { readLines(); });
    // One lost connection can bring both this signal and errorOccurred; holderLeft() takes the
    // first and passes over the other.
    QObject::connect(&m_socket, &QLocalSocket::disconnected, &m_socket, [this] {
        holderLeft(QStringLiteral("The holder on %1 left.").arg(m_socketPath));
    });
    QObject::connect(&m_socket, &QLocalSocket::errorOccurred, &m_socket, [this] {
        holderLeft(
            QStringLiteral("Nobody answers on %1: %2").arg(m_socketPath, m_socket.errorString()));
    });
    QObject::connect(&m_socket, &QLocalSocket::connected, &m_socket,
                     [this] { m_socket.write(std::exchange(m_unsentRequests, {})); });
    // Called after the handlers are in place, because the socket may connect or fail within this
    // call. If it fails here, holderLeft() runs before a caller could have set joinSettled, and
    // the request below is dropped.
    m_socket.connectToServer(socketPath);
    // For another purpose nothing is sent, but the holder's hello is still waited for.
    if (purpose == JoinPurpose::Use) {
        MeterRequest hello = requestOf(MeterRequestKind::Hello);
        hello.client = m_requesterName;
        request(hello);
    }
}

SharedMeter::~SharedMeter() {
    *m_alive = false;
    m_closed = true;
    // The socket is a member and may signal a disconnect while it is being destroyed, when the
    // handlers would work on an object already partly gone.
    QObject::disconnect(&m_socket, nullptr, &m_socket, nullptr);
}

std::string SharedMeter::holderName() const {
    return m_hello ? m_hello->holder : std::string();
}

HelloEvent SharedMeter::hello() const {
    // Starts from the hello received on joining, which supplies what stays the same, such as the
    // holder and the device, and writes over it what later events changed. Before a hello it is a
    // default one with this meter's current fields.
    HelloEvent hello = m_hello.value_or(HelloEvent{});
    hello.port = portName();
    hello.unit = m_unit;
    hello.link = m_link;
    hello.gain = m_gain;
    hello.zeroOffset = m_zeroOffset;
    hello.tickInterval = m_tickInterval;
    hello.procedure = m_procedure ? std::optional(m_procedure->procedure) : std::nullopt;
    hello.procedureStartedBy = m_procedure ? m_procedure->startedBy : std::string();
    return hello;
}

// Like the other procedures here, this only sends the request; the outcome comes back later as
// events through readLines().
void SharedMeter::readParameters() {
    request(requestOf(MeterRequestKind::ReadParameters));
}

void SharedMeter::refreshPanel() {
    request(requestOf(MeterRequestKind::RefreshPanel));
}

void SharedMeter::calibrateGain(double referencePower) {
    MeterRequest calibration = requestOf(MeterRequestKind::CalibrateGain);
    calibration.reference = referencePower;
    request(calibration);
}

void SharedMeter::calibrateZero() {
    request(requestOf(MeterRequestKind::CalibrateZero));
}

void SharedMeter::sendBytes(std::string_view command) {
    if (command.empty()) {
        return;
    }
    // Refused here without troubling the holder. A command of exactly kMaxSentCommandBytes still
    // goes out.
    if (command.size() > kMaxSentCommandBytes) {
        report(FailedEvent{FailureKind::Other,
                           "A command for a meter another program holds has at most " +
                               std::to_string(kMaxSentCommandBytes) + " bytes.",
                           m_requesterName});
        return;
    }
    MeterRequest send = requestOf(MeterRequestKind::Send);
    send.command = command;
    request(send);
}

void SharedMeter::storeParameters() {
    request(requestOf(MeterRequestKind::Store));
}

std::string SharedMeter::portName() const {
    return "COM" + std::to_string(m_portNumber);
}

std::string SharedMeter::portDescription() const {
    MappedPort device;
    // Before the hello the device is unknown, and the text is made from the port number and an
    // empty MappedPort.
    if (m_hello) {
        device.devicePath = QString::fromStdString(m_hello->device);
        device.identity = QString::fromStdString(m_hello->identity);
    }
    return portDescriptionText(m_portNumber, device);
}

void SharedMeter::close() {
    // Set before the abort, whose disconnected signal would otherwise be taken for the holder
    // leaving.
    m_closed = true;
    m_socket.abort();
}

void SharedMeter::request(const MeterRequest& request) {
    // Requests after closing, or after the holder has gone, are dropped without a report.
    if (m_closed || m_holderGone) {
        return;
    }
    // A holder with a full backlog lets the connection wait; what is asked meanwhile goes out
    // once it is made.
    if (m_socket.state() == QLocalSocket::ConnectedState) {
        m_socket.write(encodeMeterRequest(request));
    } else {
        // Kept in the order asked; the connected handler set up in the constructor writes them all
        // at once.
        m_unsentRequests += encodeMeterRequest(request);
    }
}

void SharedMeter::readLines() {
    // A read may end in the middle of a line, so the rest waits here for the next one. With
    // "ab\ncd" the line "ab" is taken, start becomes 3, and "cd" is kept.
    m_partialLine += m_socket.readAll();
    // Telling an event can lead a listener to destroy this meter. The local weak pointer outlives
    // it and shows that.
    const std::weak_ptr<bool> alive = m_alive;
    qsizetype start = 0;
    for (qsizetype end = m_partialLine.indexOf('\n'); end >= 0;
         end = m_partialLine.indexOf('\n', start)) {
        const QByteArray line = m_partialLine.mid(start, end - start);
        start = end + 1;
        // The order matters: m_closed is a member and may be read only once alive shows that the
        // object still exists. After a return here the buffer is left untouched for the same
        // reason.
        if (!take(line) || alive.expired() || m_closed) {
            return;
        }
    }
    m_partialLine.remove(0, start);
    // Only the unfinished rest is measured: 65536 bytes without a line end are still accepted,
    // 65537 are not.
    if (m_partialLine.size() > kMaxEventLineBytes) {
        holderLeft(QStringLiteral("The program on %1 sent a line too long for an event.")
                       .arg(m_socketPath));
    }
}

// False means that holderLeft() has been called and the caller must stop, without touching
// members, since settling the join may have ended this object. An ignorable line is passed over,
// even before the hello.
bool SharedMeter::take(const QByteArray& line) {
    ParsedEvent parsed = parseMeterEvent(line);
    if (parsed.ignorable) {
        return true;
    }
    if (!parsed.event) {
        holderLeft(QStringLiteral("The program on %1 sent a line that is no meter event.")
                       .arg(m_socketPath));
        return false;
    }
    if (!joined()) {
        const auto* hello = std::get_if<HelloEvent>(&*parsed.event);
        if (!hello) {
            holderLeft(QStringLiteral("The program on %1 is no laserpower holding a meter.")
                           .arg(m_socketPath));
            return false;
        }
        // The versions must be equal; neither an older nor a newer holder is joined.
        if (hello->version != kMeterProtocolVersion) {
            holderLeft(QStringLiteral("The program on %1 speaks version %2 of the meter's "
                                      "protocol; this one speaks version %3.")
                           .arg(m_socketPath)
                           .arg(hello->version)
                           .arg(kMeterProtocolVersion));
            return false;
        }
    }
    takeEvent(std::move(*parsed.event));
    return true;
}

// What the meter's state keeps is noted before the event is told on.
void SharedMeter::takeEvent(MeterEvent event) {
    // The event is visited as a changeable value, so that the FailedEvent handler can write the
    // requester into the very event reported below. Kinds that change no state fall to the last
    // handler.
    std::visit(Overloaded{
                   [this](const HelloEvent& e) { takeHello(e); },
                   [this](const UnitEvent& e) { m_unit = e.unit; },
                   [this](const LinkEvent& e) { m_link = e.state; },
                   [this](const PanelGainEvent& e) { m_gain = e.cala; },
                   [this](const PanelZeroOffsetEvent& e) { m_zeroOffset = e.calb; },
                   [this](const ParametersEvent& e) {
                       m_gain = e.parameters.gain;
                       m_zeroOffset = e.parameters.zeroOffset;
                   },
                   [this](const ProcedureStartedEvent& e) { m_procedure = e; },
                   [this](const ProcedureEndedEvent& e) {
                       // Both the procedure and its requester must match. If A's zero calibration
                       // is noted and the end of B's refused gain calibration comes, A's stays
                       // noted.
                       if (m_procedure && m_procedure->procedure == e.procedure &&
                           m_procedure->startedBy == e.askedBy) {
                           m_procedure.reset();
                       }
                   },
                   [this](const PaceEvent& e) { m_tickInterval = e.tickInterval; },
                   // Sent to this program alone, so it is about what this program asked.
                   [this](FailedEvent& e) { e.askedBy = m_requesterName; },
                   [](const auto& /*told as it is*/) {},
               },
               event);
    // The hello is this meter's state, not news.
    if (!std::holds_alternative<HelloEvent>(event)) {
        report(std::move(event));
    }
}

// Said once; a second is passed over.
void SharedMeter::takeHello(const HelloEvent& hello) {
    if (m_hello) {
        return;
    }
    // The whole state is filled in before the report below, so a listener that asks for it then
    // sees the holder's values.
    m_hello = hello;
    m_tickInterval = hello.tickInterval;
    m_link = hello.link;
    m_unit = hello.unit;
    m_gain = hello.gain;
    m_zeroOffset = hello.zeroOffset;
    // The procedure began before this program joined, so its start is told now, ahead of
    // joinSettled; its end will then follow a start the listener knows.
    if (hello.procedure) {
        m_procedure = ProcedureStartedEvent{*hello.procedure, hello.procedureStartedBy};
        report(*m_procedure);
    }
    settleJoining();
}

void SharedMeter::holderLeft(const QString& why) {
    if (m_holderGone || m_closed) {
        return;
    }
    // Set before the abort, which can signal a disconnect and lead back into this method; the
    // check at the top then returns at once.
    m_holderGone = true;
    if (m_failure.isEmpty()) {
        m_failure = why;
    }
    m_socket.abort();
    // Once joined, nobody is called from here: the loss shows only in m_holderGone and m_failure.
    if (!joined()) {
        settleJoining();
    }
}

void SharedMeter::settleJoining() {
    // Reached by success and failure alike; a deadline left running would later declare a joined
    // holder gone.
    m_helloDeadline.stop();
    if (joinSettled) {
        // Carries no result, so the callee has to ask the meter whether it joined. It comes last,
        // with no member used after it.
        joinSettled();
    }
}

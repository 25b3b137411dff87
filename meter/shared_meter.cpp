// SPDX-License-Identifier: MIT
// A meter joined through its holder's socket. Nothing here blocks: the hello and every line after
// it are taken as they come, and a holder that leaves or talks nonsense is gone, never a crash.
#include "shared_meter.h"

#include "calibration_error.h"
#include "overloaded.h"
#include "serial_meter.h"

#include <utility>

namespace {

// Far more than any event; a holder that sends more without a line end is not well.
constexpr qsizetype kMaxEventLineBytes = 64 * 1024;

std::exception_ptr failureError(const FailedEvent& failure) {
    const QString message = QString::fromStdString(failure.message);
    switch (failure.kind) {
    case FailureKind::Busy:
        return std::make_exception_ptr(MeterBusyError(message));
    case FailureKind::Calibration:
        return std::make_exception_ptr(CalibrationError(message));
    case FailureKind::Other:
    case FailureKind::Protocol:
        break;
    }
    return std::make_exception_ptr(Exception(message));
}

MeterRequest requestOf(MeterRequestKind kind) {
    MeterRequest request;
    request.kind = kind;
    return request;
}

} // namespace

SharedMeter::SharedMeter(const QString& socketPath, int portNumber, std::string requesterName,
                         std::chrono::milliseconds helloWait)
    : m_socketPath(socketPath), m_portNumber(portNumber),
      m_requesterName(std::move(requesterName)) {
    m_helloDeadline.setSingleShot(true);
    QObject::connect(&m_helloDeadline, &QTimer::timeout, &m_socket, [this, helloWait] {
        holderLeft(QStringLiteral("The program on %1 did not say hello within %2 ms.")
                       .arg(m_socketPath)
                       .arg(helloWait.count()));
    });
    m_helloDeadline.start(helloWait);
    QObject::connect(&m_socket, &QLocalSocket::readyRead, &m_socket, [this] { readLines(); });
    QObject::connect(&m_socket, &QLocalSocket::disconnected, &m_socket, [this] {
        holderLeft(QStringLiteral("The holder on %1 left.").arg(m_socketPath));
    });
    QObject::connect(&m_socket, &QLocalSocket::errorOccurred, &m_socket, [this] {
        holderLeft(
            QStringLiteral("Nobody answers on %1: %2").arg(m_socketPath, m_socket.errorString()));
    });
    QObject::connect(&m_socket, &QLocalSocket::connected, &m_socket,
                     [this] { m_socket.write(std::exchange(m_unsentRequests, {})); });
    m_socket.connectToServer(socketPath);
    MeterRequest hello = requestOf(MeterRequestKind::Hello);
    hello.client = m_requesterName;
    request(hello);
}

SharedMeter::~SharedMeter() {
    *m_alive = false;
    m_closed = true;
    QObject::disconnect(&m_socket, nullptr, &m_socket, nullptr);
}

std::string SharedMeter::holderName() const {
    return m_hello ? m_hello->holder : std::string();
}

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

void SharedMeter::sendCommand(std::string_view command) {
    if (command.empty()) {
        return;
    }
    if (command.size() > kMaxSentCommandBytes) {
        const std::exception_ptr refusal = std::make_exception_ptr(
            Exception(QStringLiteral("A command for a meter another program holds has at most "
                                     "%1 bytes.")
                          .arg(kMaxSentCommandBytes)));
        report([&](Meter::Listener& listener) { listener.failed(refusal, m_requesterName); });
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
    if (m_hello) {
        device.devicePath = QString::fromStdString(m_hello->device);
        device.identity = QString::fromStdString(m_hello->identity);
    }
    return portDescriptionText(m_portNumber, device);
}

void SharedMeter::close() {
    m_closed = true;
    m_socket.abort();
}

void SharedMeter::request(const MeterRequest& request) {
    if (m_closed || m_holderGone) {
        return;
    }
    // A holder with a full backlog lets the connection wait; what is asked meanwhile goes out
    // once it is made.
    if (m_socket.state() == QLocalSocket::ConnectedState) {
        m_socket.write(encodeMeterRequest(request));
    } else {
        m_unsentRequests += encodeMeterRequest(request);
    }
}

void SharedMeter::readLines() {
    m_partialLine += m_socket.readAll();
    const std::weak_ptr<bool> alive = m_alive;
    qsizetype start = 0;
    for (qsizetype end = m_partialLine.indexOf('\n'); end >= 0;
         end = m_partialLine.indexOf('\n', start)) {
        const QByteArray line = m_partialLine.mid(start, end - start);
        start = end + 1;
        if (!take(line) || alive.expired() || m_closed) {
            return;
        }
    }
    m_partialLine.remove(0, start);
    if (m_partialLine.size() > kMaxEventLineBytes) {
        holderLeft(QStringLiteral("The program on %1 sent a line too long for an event.")
                       .arg(m_socketPath));
    }
}

bool SharedMeter::take(const QByteArray& line) {
    const ParsedEvent parsed = parseMeterEvent(line);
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
        if (hello->version != kMeterProtocolVersion) {
            holderLeft(QStringLiteral("The program on %1 speaks version %2 of the meter's "
                                      "protocol; this one speaks version %3.")
                           .arg(m_socketPath)
                           .arg(hello->version)
                           .arg(kMeterProtocolVersion));
            return false;
        }
    }
    takeEvent(*parsed.event);
    return true;
}

void SharedMeter::takeEvent(const MeterEvent& event) {
    std::visit(
        Overloaded{
            [this](const HelloEvent& e) {
                // Said once; a second is passed over.
                if (!m_hello) {
                    m_hello = e;
                    m_tickInterval = e.tickInterval;
                    m_link = e.link;
                    m_unit = e.unit;
                    m_gain = e.gain;
                    m_zeroOffset = e.zeroOffset;
                    if (e.procedure) {
                        m_procedure = ProcedureStartedEvent{*e.procedure, e.procedureStartedBy};
                        report([&](Listener& l) {
                            l.procedureStarted(*e.procedure, e.procedureStartedBy);
                        });
                    }
                    settleJoining();
                }
            },
            [this](const ReadingEvent& e) {
                report([&](Listener& l) { l.readingAccepted(e.power, e.clockMs); });
            },
            [this](const ReplyEvent& e) { report([&](Listener& l) { l.powerReplied(e.power); }); },
            [this](const UnitEvent& e) {
                m_unit = e.unit;
                report([&](Listener& l) { l.unitKnown(e.unit); });
            },
            [this](const LinkEvent& e) {
                m_link = e.state;
                report([&](Listener& l) { l.linkStateChanged(e.state); });
            },
            [this](const PanelGainEvent& e) {
                m_gain = e.cala;
                report([&](Listener& l) { l.panelGainRead(e.cala); });
            },
            [this](const PanelZeroOffsetEvent& e) {
                m_zeroOffset = e.calb;
                report([&](Listener& l) { l.panelZeroOffsetRead(e.calb); });
            },
            [this](const GainCalibratedEvent& e) {
                const GainCalibrated result{.reading = e.reading,
                                            .referencePower = e.reference,
                                            .calibration = {e.gain, e.command},
                                            .startedBy = e.startedBy};
                report([&](Listener& l) { l.gainCalibrated(result); });
            },
            [this](const ZeroCalibratedEvent& e) {
                const ZeroCalibrated result{
                    .reading = e.reading, .command = e.command, .startedBy = e.startedBy};
                report([&](Listener& l) { l.zeroCalibrated(result); });
            },
            [this](const ParametersEvent& e) {
                m_gain = e.parameters.gain;
                m_zeroOffset = e.parameters.zeroOffset;
                report([&](Listener& l) { l.parametersRead(e.parameters, e.askedBy); });
            },
            [this](const ProcedureStartedEvent& e) {
                m_procedure = e;
                report([&](Listener& l) { l.procedureStarted(e.procedure, e.startedBy); });
            },
            [this](const ProcedureEndedEvent& e) {
                if (m_procedure && m_procedure->procedure == e.procedure &&
                    m_procedure->startedBy == e.askedBy) {
                    m_procedure.reset();
                }
                report([&](Listener& l) { l.procedureEnded(e.procedure, e.askedBy); });
            },
            [this](const StoredEvent& e) {
                report([&](Listener& l) { l.parametersStored(e.answer); });
            },
            [this](const PaceEvent& e) {
                m_tickInterval = e.tickInterval;
                report([&](Listener& l) { l.paceChanged(e.tickInterval); });
            },
            [this](const FailedEvent& e) {
                const std::exception_ptr error = failureError(e);
                report([&](Listener& l) { l.failed(error, m_requesterName); });
            },
        },
        event);
}

void SharedMeter::holderLeft(const QString& why) {
    if (m_holderGone || m_closed) {
        return;
    }
    m_holderGone = true;
    if (m_failure.isEmpty()) {
        m_failure = why;
    }
    m_socket.abort();
    if (!joined()) {
        settleJoining();
    }
}

void SharedMeter::settleJoining() {
    m_helloDeadline.stop();
    if (joinSettled) {
        joinSettled();
    }
}

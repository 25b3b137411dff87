// SPDX-License-Identifier: MIT
// Passing a meter's events to the browsers that follow it. Nothing here waits for a browser: one
// that stops reading is dropped, and the meter and the others go on as before.
#include "web_meter_feed.h"

#include <QWebSocket>
#include <algorithm>
#include <variant>

namespace {

// A browser has nothing to say on the feed; what it sends anyway is bounded and passed over.
constexpr qint64 kMaxIncomingBytes = 4096;

// The socket's line without its line feed: a WebSocket message needs no separator.
QByteArray message(const MeterEvent& event) {
    return encodeMeterEvent(event).chopped(1);
}

} // namespace

WebMeterFeed::WebMeterFeed(Meter& meter, Hello hello, Log log, const Clock& clock)
    : m_meter(meter), m_hello(std::move(hello)), m_log(std::move(log)), m_history(clock) {
    m_meter.subscribe(*this);
}

WebMeterFeed::~WebMeterFeed() {
    m_meter.unsubscribe(*this);
    for (QWebSocket* socket : m_clients) {
        QObject::disconnect(socket, nullptr, &m_context, nullptr);
        socket->abort();
        delete socket;
    }
}

void WebMeterFeed::follow(QWebSocket* socket) {
    socket->setParent(nullptr);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingBytes);
    QObject::connect(socket, &QWebSocket::disconnected, &m_context,
                     [this, socket] { forget(socket); });
    m_clients.push_back(socket);
    const HelloEvent hello = m_hello();
    send(socket, message(hello));
    if (const std::optional<QByteArray> history = m_history.message(hello.unit)) {
        send(socket, *history);
    }
}

MeterFigures WebMeterFeed::figures() const {
    const HelloEvent hello = m_hello();
    MeterFigures figures;
    figures.port = hello.port;
    figures.device = hello.device;
    figures.identity = hello.identity;
    figures.linkUp = m_meter.linkState() == MeterLinkState::Answering;
    figures.power = m_power;
    figures.unit = m_powerUnit;
    figures.readings = m_readings;
    if (m_lastReadingMs) {
        figures.lastReadingSeconds = static_cast<double>(*m_lastReadingMs) / 1000.0;
    }
    return figures;
}

// Every event as the socket sends it; nobody asks the meter for anything through the web, so no
// failure is a browser's.
void WebMeterFeed::heard(const MeterReport& report) {
    if (std::holds_alternative<FailedEvent>(report.event) || staysInThisProgram(report.event)) {
        return;
    }
    if (const auto* reading = std::get_if<ReadingEvent>(&report.event)) {
        note(*reading);
    }
    // A meter that does not answer has no power to tell; its last one is no longer so.
    if (const auto* link = std::get_if<LinkEvent>(&report.event);
        link && link->state != MeterLinkState::Answering) {
        m_power.reset();
    }
    sendToAll(report.event);
}

void WebMeterFeed::note(const ReadingEvent& reading) {
    m_power = reading.power;
    m_powerUnit = m_meter.unit();
    m_history.add(reading, m_powerUnit);
    m_lastReadingMs = reading.clockMs;
    ++m_readings;
}

void WebMeterFeed::sendToAll(const MeterEvent& event) {
    if (m_clients.empty()) {
        return;
    }
    // Written once; every browser's queue shares the same bytes.
    const QByteArray text = message(event);
    // A browser dropped while the message goes out leaves the list: the walk is on a copy.
    const std::vector<QWebSocket*> clients = m_clients;
    for (QWebSocket* socket : clients) {
        send(socket, text);
    }
}

void WebMeterFeed::send(QWebSocket* socket, const QByteArray& text) {
    if (static_cast<std::size_t>(socket->bytesToWrite() + text.size()) > kClientQueueLimit) {
        m_log("Dropped a web browser at " + socket->peerAddress().toString().toStdString() +
              ": it left more than " + std::to_string(kClientQueueLimit) + " bytes unread.");
        forget(socket);
        return;
    }
    socket->sendTextMessage(QString::fromUtf8(text));
}

void WebMeterFeed::forget(QWebSocket* socket) {
    const auto it = std::find(m_clients.begin(), m_clients.end(), socket);
    if (it == m_clients.end()) {
        return;
    }
    m_clients.erase(it);
    QObject::disconnect(socket, nullptr, &m_context, nullptr);
    socket->abort();
    socket->deleteLater();
}

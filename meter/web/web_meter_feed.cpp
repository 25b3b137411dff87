// SPDX-License-Identifier: MIT
// Passing a meter's events to the browsers that follow it.
#include "web_meter_feed.h"

#include <variant>

QByteArray feedMessage(const MeterEvent& event) {
    return encodeMeterEvent(event).chopped(1);
}

WebMeterFeed::WebMeterFeed(Meter& meter, Hello hello, Log log, const Clock& clock, Relay relay)
    : m_meter(meter), m_hello(std::move(hello)), m_relay(std::move(relay)),
      m_clients(std::move(log)), m_history(clock) {
    m_meter.subscribe(*this);
}

WebMeterFeed::~WebMeterFeed() {
    m_meter.unsubscribe(*this);
}

void WebMeterFeed::follow(QWebSocket* socket) {
    const ClientFanOut::ClientId browser = m_clients.follow(socket);
    for (const QByteArray& message : joining()) {
        m_clients.sendTo(browser, message);
    }
}

std::vector<QByteArray> WebMeterFeed::joining() {
    const HelloEvent hello = m_hello();
    std::vector<QByteArray> messages{feedMessage(hello)};
    if (std::optional<QByteArray> history = m_history.message(hello.unit)) {
        messages.push_back(std::move(*history));
    }
    return messages;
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
    // A window reads its meters with nobody following: a message is written only for someone.
    if (!m_clients.empty()) {
        m_clients.sendToAll(feedMessage(report.event));
    }
    if (m_relay) {
        m_relay(report.event);
    }
}

void WebMeterFeed::note(const ReadingEvent& reading) {
    m_power = reading.power;
    m_powerUnit = m_meter.unit();
    m_history.add(reading, m_powerUnit);
    m_lastReadingMs = reading.clockMs;
    ++m_readings;
}

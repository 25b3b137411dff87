// SPDX-License-Identifier: MIT
// One meter as the web server shows it: the browsers that follow its feed, each sent every event
// as the meter's socket sends it, and the figures a scrape reads.
#pragma once

#include "client_fan_out.h"
#include "meter.h"
#include "meter_protocol.h"
#include "metrics_text.h"
#include "reading_history.h"
#include "web_feed_clients.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWebSocket;

class WebMeterFeed final : private Meter::Listener {
public:
    // What a browser that joins the feed is sent first: the meter's state as it is now, then the
    // readings of the last ten minutes by `clock`.
    using Hello = std::function<HelloEvent()>;
    using Log = WebFeedClients::Log;
    // Each event the feed passes on, once its own browsers have it.
    using Relay = std::function<void(const MeterEvent& event)>;

    // The most a browser may leave unread before it is dropped.
    static constexpr std::size_t kClientQueueLimit = ClientFanOut::kQueueLimit;

    WebMeterFeed(Meter& meter, Hello hello, Log log, const Clock& clock, Relay relay = {});
    ~WebMeterFeed() override;
    WebMeterFeed(const WebMeterFeed&) = delete;
    WebMeterFeed& operator=(const WebMeterFeed&) = delete;

    const Meter& meter() const { return m_meter; }
    // Takes the browser on from here: the hello first, the history, then every event.
    void follow(QWebSocket* socket);
    std::size_t clientCount() const { return m_clients.size(); }
    MeterFigures figures() const;
    // What a browser that joins is sent before the events: the hello, and the history when there
    // is one, each a message.
    std::vector<QByteArray> joining();

private:
    void heard(const MeterReport& report) override;
    // A reading counted in the figures and kept in the history.
    void note(const ReadingEvent& reading);

    Meter& m_meter;
    Hello m_hello;
    Relay m_relay;
    WebFeedClients m_clients;
    ReadingHistory m_history;
    // The last reading, in the unit the meter had then; forgotten when the meter stops answering.
    std::optional<double> m_power;
    PowerUnit m_powerUnit = PowerUnit::Milliwatt;
    std::optional<std::int64_t> m_lastReadingMs;
    std::int64_t m_readings = 0;
};

// The event as a feed's message: the socket's line without its line feed, which a WebSocket
// message needs no more.
QByteArray feedMessage(const MeterEvent& event);

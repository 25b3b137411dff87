// SPDX-License-Identifier: MIT
// One meter as the web server shows it: the browsers that follow its feed, each sent every event
// as the meter's socket sends it, and the figures a scrape reads.
#pragma once

#include "meter.h"
#include "meter_protocol.h"
#include "metrics_text.h"
#include "reading_history.h"

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWebSocket;

class WebMeterFeed final : private Meter::Listener {
public:
    // What a browser that joins the feed is sent first: the meter's state as it is now, then the
    // readings of the last ten minutes by `clock`.
    using Hello = std::function<HelloEvent()>;
    using Log = std::function<void(const std::string& line)>;

    // The most a browser may leave unread before it is dropped.
    static constexpr std::size_t kClientQueueLimit = 1 << 20;

    WebMeterFeed(Meter& meter, Hello hello, Log log, const Clock& clock);
    ~WebMeterFeed() override;
    WebMeterFeed(const WebMeterFeed&) = delete;
    WebMeterFeed& operator=(const WebMeterFeed&) = delete;

    // Takes the browser on from here: the hello first, the history, then every event.
    void follow(QWebSocket* socket);
    std::size_t clientCount() const { return m_clients.size(); }
    MeterFigures figures() const;

private:
    void heard(const MeterReport& report) override;
    // A reading counted in the figures and kept in the history.
    void note(const ReadingEvent& reading);
    void sendToAll(const MeterEvent& event);
    // Queues the message, or drops the browser when it would pass its bound.
    void send(QWebSocket* socket, const QByteArray& message);
    void forget(QWebSocket* socket);

    Meter& m_meter;
    Hello m_hello;
    Log m_log;
    // The context of the browsers' signals: gone with the feed, so none reaches it after.
    QObject m_context;
    std::vector<QWebSocket*> m_clients;
    ReadingHistory m_history;
    // The last reading, in the unit the meter had then; forgotten when the meter stops answering.
    std::optional<double> m_power;
    PowerUnit m_powerUnit = PowerUnit::Milliwatt;
    std::optional<std::int64_t> m_lastReadingMs;
    std::int64_t m_readings = 0;
};

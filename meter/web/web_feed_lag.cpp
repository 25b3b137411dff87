// SPDX-License-Identifier: MIT
// Pinging a feed's browser and dropping it once it falls behind.
#include "web_feed_lag.h"

#include <QWebSocket>

FeedLagWatch::FeedLagWatch(QWebSocket& socket, FeedLagBounds bounds, Dropped dropped)
    : QObject(&socket), m_socket(socket), m_bounds(bounds), m_dropped(std::move(dropped)) {
    QObject::connect(&m_socket, &QWebSocket::pong, this, [this] { m_pingSent.reset(); });
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
    m_timer.start(m_bounds.pingEvery);
}

void FeedLagWatch::check() {
    if (!m_pingSent) {
        m_pingSent.emplace();
        m_pingSent->start();
        m_socket.ping();
        return;
    }
    if (std::chrono::milliseconds(m_pingSent->elapsed()) > m_bounds.longest) {
        m_timer.stop();
        m_dropped();
        // Its feed lets it go when it hears of its end.
        m_socket.abort();
    }
}

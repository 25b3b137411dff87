// SPDX-License-Identifier: MIT
// How far behind a browser reads its feed, told by time. A ping goes out in the feed after the
// messages already sent, and its pong comes back once the browser has read them all, whatever
// the kernels on the way hold; WebSocket clients answer pings as they read. A browser that leaves
// a ping unanswered too long is dropped, however few bytes wait for it: a feed sends a few
// hundred bytes a second, and a bound on bytes alone would take hours to reach.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class QWebSocket;

struct FeedLagBounds {
    std::chrono::milliseconds pingEvery{1000};
    std::chrono::milliseconds longest{5000};
};

// What the kernel holds for a feed's browser at most (Linux doubles it): a few minutes of
// readings, and not the megabytes it would let a browser that never reads leave behind.
inline constexpr int kFeedSendBufferBytes = 64 * 1024;

// Pings the browser from the moment it is made, and aborts it once a ping has gone unanswered
// for longer than the bound, after telling `dropped`. A child of the socket, gone with it.
class FeedLagWatch : public QObject {
public:
    using Dropped = std::function<void()>;

    FeedLagWatch(QWebSocket& socket, FeedLagBounds bounds, Dropped dropped);

private:
    void check();

    QWebSocket& m_socket;
    FeedLagBounds m_bounds;
    Dropped m_dropped;
    QTimer m_timer;
    // Since the unanswered ping went out; no other is sent while one is unanswered.
    std::optional<QElapsedTimer> m_pingSent;
};

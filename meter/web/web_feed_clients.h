// SPDX-License-Identifier: MIT
// The browsers that follow one feed, each sent the same messages; one that leaves too much unread
// is dropped, and the others go on as before.
#pragma once

#include "client_fan_out.h"

#include <QByteArray>
#include <QObject>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWebSocket;

class WebFeedClients {
public:
    using Log = std::function<void(const std::string& line)>;

    explicit WebFeedClients(Log log);
    ~WebFeedClients();
    WebFeedClients(const WebFeedClients&) = delete;
    WebFeedClients& operator=(const WebFeedClients&) = delete;

    // Takes the browser on, and owns it from here.
    ClientFanOut::ClientId follow(QWebSocket* socket);
    void sendTo(ClientFanOut::ClientId browser, const QByteArray& message);
    // Written once; every browser's queue shares the same bytes.
    void sendToAll(const QByteArray& message) { m_fanOut.sendToAll(message); }
    bool empty() const { return m_fanOut.empty(); }
    std::size_t size() const { return m_fanOut.size(); }

private:
    void forget(ClientFanOut::ClientId browser);

    Log m_log;
    // The context of the browsers' signals: gone with the feed, so none reaches it after.
    QObject m_context;
    std::vector<std::pair<ClientFanOut::ClientId, QWebSocket*>> m_sockets;
    ClientFanOut m_fanOut;
};

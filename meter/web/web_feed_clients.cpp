// SPDX-License-Identifier: MIT
// Passing a feed's messages to its browsers. Nothing here waits for a browser.
#include "web_feed_clients.h"

#include <QWebSocket>
#include <algorithm>

namespace {

// A browser has nothing to say on the feed; what it sends anyway is bounded and passed over.
constexpr qint64 kMaxIncomingBytes = 4096;

} // namespace

WebFeedClients::WebFeedClients(Log log)
    : m_log(std::move(log)), m_fanOut([this](ClientFanOut::ClientId browser) {
          const auto it =
              std::find_if(m_sockets.begin(), m_sockets.end(),
                           [browser](const auto& each) { return each.first == browser; });
          // The line is put together before forget(), which takes away the entry that the address
          // is read from.
          m_log("Dropped a web browser at " + it->second->peerAddress().toString().toStdString() +
                ": it " + m_fanOut.overflowReason() + '.');
          forget(browser);
      }) {}

WebFeedClients::~WebFeedClients() {
    for (const auto& [browser, socket] : m_sockets) {
        // Disconnected first: abort() can emit disconnected, and forget() would then erase from
        // m_sockets while this loop walks it.
        QObject::disconnect(socket, nullptr, &m_context, nullptr);
        socket->abort();
        delete socket;
    }
}

ClientFanOut::ClientId WebFeedClients::follow(QWebSocket* socket) {
    // Without a parent, the socket is destroyed by forget() or the destructor and by no other
    // owner.
    socket->setParent(nullptr);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingBytes);
    const ClientFanOut::ClientId browser =
        m_fanOut.add({[socket] { return socket->bytesToWrite(); },
                      [socket](const QByteArray& message) {
                          socket->sendTextMessage(QString::fromUtf8(message));
                      }});
    QObject::connect(socket, &QWebSocket::disconnected, &m_context,
                     [this, browser] { forget(browser); });
    m_sockets.emplace_back(browser, socket);
    return browser;
}

void WebFeedClients::sendTo(ClientFanOut::ClientId browser, const QByteArray& message) {
    m_fanOut.sendTo(browser, message);
}

void WebFeedClients::forget(ClientFanOut::ClientId browser) {
    const auto it = std::find_if(m_sockets.begin(), m_sockets.end(),
                                 [browser](const auto& each) { return each.first == browser; });
    // A browser already forgotten is passed over, so a second call does no harm.
    if (it == m_sockets.end()) {
        return;
    }
    QWebSocket* socket = it->second;
    // The entry goes before abort(), so that a call coming back in finds nothing left to do.
    m_sockets.erase(it);
    m_fanOut.remove(browser);
    QObject::disconnect(socket, nullptr, &m_context, nullptr);
    socket->abort();
    // Deleted later, not here, because this may be running inside the socket's own disconnected
    // signal, which still needs the object when it returns.
    socket->deleteLater();
}

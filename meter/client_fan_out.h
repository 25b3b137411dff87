// SPDX-License-Identifier: MIT
// The clients that follow a meter's events, each sent the same bytes, and the bound on what one
// may leave unread: the socket server's programs and the web feed's browsers alike. Nobody waits
// for a client; one that would pass its bound is told to its owner, who lets it go, and the others
// go on as before.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ClientFanOut {
public:
    using ClientId = std::uint64_t;

    // The most a client may leave unread before it is let go.
    static constexpr std::size_t kQueueLimit = 1 << 20;

    // How a client is reached.
    struct Reach {
        // The bytes queued for the client that it has not taken yet.
        std::function<qint64()> unread;
        std::function<void(const QByteArray& message)> write;
    };
    // A client that had no room for a message: it was sent none of it, and hears of nothing more
    // until its owner, told once the message has gone to every client with room, removes it.
    using Overflowed = std::function<void(ClientId client)>;

    explicit ClientFanOut(Overflowed overflowed, std::size_t queueLimit = kQueueLimit);

    ClientId add(Reach reach);
    void remove(ClientId client);
    bool empty() const { return m_clients.empty(); }
    std::size_t size() const { return m_clients.size(); }

    void sendToAll(const QByteArray& message);
    void sendTo(ClientId client, const QByteArray& message);

    // Why a client that overflowed is let go: "left more than 1048576 bytes unread".
    std::string overflowReason() const;

private:
    enum class Room : std::uint8_t {
        Left,
        // A message found none; its owner is still to be told.
        Overflowed,
        // Its owner was told and lets it go.
        Told,
    };
    struct Client {
        ClientId id = 0;
        Reach reach;
        Room room = Room::Left;
    };

    Client* find(ClientId id);
    void queue(Client& client, const QByteArray& message);
    void tellOverflowing();

    Overflowed m_overflowed;
    std::size_t m_queueLimit;
    std::vector<Client> m_clients;
    ClientId m_lastId = 0;
};

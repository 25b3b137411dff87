// SPDX-License-Identifier: MIT
// Sending one message to every client within its bound.
#include "client_fan_out.h"

#include <algorithm>
#include <utility>

ClientFanOut::ClientFanOut(Overflowed overflowed, std::size_t queueLimit)
    : m_overflowed(std::move(overflowed)), m_queueLimit(queueLimit) {}

ClientFanOut::ClientId ClientFanOut::add(Reach reach) {
    m_clients.push_back({++m_lastId, std::move(reach), Room::Left});
    return m_lastId;
}

void ClientFanOut::remove(ClientId client) {
    std::erase_if(m_clients, [client](const Client& each) { return each.id == client; });
}

ClientFanOut::Client* ClientFanOut::find(ClientId id) {
    const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                                 [id](const Client& client) { return client.id == id; });
    return it == m_clients.end() ? nullptr : &*it;
}

void ClientFanOut::sendToAll(const QByteArray& message) {
    // A write may end a client's connection, and its owner remove it: each is looked up again.
    std::vector<ClientId> ids;
    ids.reserve(m_clients.size());
    for (const Client& client : m_clients) {
        ids.push_back(client.id);
    }
    for (const ClientId id : ids) {
        if (Client* client = find(id)) {
            queue(*client, message);
        }
    }
    tellOverflowing();
}

void ClientFanOut::sendTo(ClientId client, const QByteArray& message) {
    if (Client* found = find(client)) {
        queue(*found, message);
        tellOverflowing();
    }
}

void ClientFanOut::queue(Client& client, const QByteArray& message) {
    if (client.room != Room::Left) {
        return;
    }
    const qint64 queued = client.reach.unread() + message.size();
    if (static_cast<std::size_t>(queued) > m_queueLimit) {
        client.room = Room::Overflowed;
        return;
    }
    client.reach.write(message);
}

void ClientFanOut::tellOverflowing() {
    std::vector<ClientId> overflowed;
    for (Client& client : m_clients) {
        if (client.room == Room::Overflowed) {
            client.room = Room::Told;
            overflowed.push_back(client.id);
        }
    }
    // Letting one go may end another's connection, which its owner then removes.
    for (const ClientId id : overflowed) {
        if (find(id)) {
            m_overflowed(id);
        }
    }
}

std::string ClientFanOut::overflowReason() const {
    // Built up in place: g++ 12 at -O3 takes a literal added to a short string for an overflow.
    std::string reason = "left more than ";
    reason += std::to_string(m_queueLimit);
    reason += " bytes unread";
    return reason;
}

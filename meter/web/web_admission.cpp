// SPDX-License-Identifier: MIT
// Choosing the connection that gives way to a newcomer.
#include "web_admission.h"

#include <algorithm>
#include <iterator>

Admission admitConnection(const std::vector<OpenConnection>& open, const QHostAddress& peer,
                          const ConnectionBounds& bounds) {
    const auto waitingFromPeer = [&peer](const OpenConnection& each) {
        return each.waiting && each.peer == peer;
    };
    // The peer's own limit is looked at even when there is room in total.
    const bool peerFull =
        !peer.isLoopback() &&
        std::count_if(open.begin(), open.end(), waitingFromPeer) >= bounds.waitingPerPeer;
    if (!peerFull && std::ssize(open) < bounds.total) {
        return {true, std::nullopt};
    }
    // The list is oldest first, so the first match is the oldest. A peer at its limit gives up one
    // of its own; otherwise the server is full and anyone's waiting connection may go. With none
    // waiting, the newcomer is refused.
    const auto yielding = std::find_if(open.begin(), open.end(), [&](const OpenConnection& each) {
        return peerFull ? waitingFromPeer(each) : each.waiting;
    });
    if (yielding == open.end()) {
        return {};
    }
    return {true, static_cast<std::size_t>(std::distance(open.begin(), yielding))};
}

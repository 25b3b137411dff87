// SPDX-License-Identifier: MIT
// Who gets a connection when more want one than the server keeps. A client that trickles its
// request's head holds a connection for the whole time allowed for it, and a few dozen of them,
// reopened as soon as they are cut, would keep everyone else out. So a newcomer takes the place of
// the oldest connection whose request has not all come: a client whose request comes whole (with
// its token, where one is asked for) finds room unless every connection holds a request that has
// come. And an address may keep only a few connections waiting for their requests, making room
// out of its own when it has as many: its newcomers cannot push out others' slow requests.
#pragma once

#include <QHostAddress>
#include <cstddef>
#include <optional>
#include <vector>

struct ConnectionBounds {
    // Browsers, feeds and scrapes together.
    int total = 64;
    // Waiting for their requests, from one address. Not for this machine's addresses: every
    // program here shares 127.0.0.1 (a tunnel or a proxy in front of the server too), and any of
    // them may take another loopback address at will.
    int waitingPerPeer = 16;
};

struct OpenConnection {
    QHostAddress peer;
    // Its request's head has not all come: the connection may give way to a newcomer.
    bool waiting = false;
};

struct Admission {
    bool admitted = false;
    // The connection to close first, by its place among those open.
    std::optional<std::size_t> closeFirst;
};

// Whether a newcomer from `peer` is taken, given the connections open, oldest first.
Admission admitConnection(const std::vector<OpenConnection>& open, const QHostAddress& peer,
                          const ConnectionBounds& bounds);

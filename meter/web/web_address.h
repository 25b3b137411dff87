// SPDX-License-Identifier: MIT
// Where the web server listens, as typed after --http: "8080", "127.0.0.1:8080", "[::1]:8080".
#pragma once

#include <QHostAddress>
#include <optional>
#include <string_view>

struct WebAddress {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0;
    bool operator==(const WebAddress&) const = default;
};

// Nothing for anything else: a host name is refused too, since what it resolves to may change
// from this machine to beyond it.
std::optional<WebAddress> parseWebAddress(std::string_view text);

// Whether only this machine can reach the address.
bool staysOnThisMachine(const QHostAddress& address);

// "http://127.0.0.1:8080/", "http://[::1]:8080/".
QString webAddressUrl(const QHostAddress& address, quint16 port);

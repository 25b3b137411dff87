// SPDX-License-Identifier: MIT
// Where the web server listens, as typed after --http: "8080", "127.0.0.1:8080", "[::1]:8080".
#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>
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

// Where a browser opens the page served on `bound`: its own address, or for every address
// (0.0.0.0, [::]) each of this machine's `machineAddresses` of that family, loopback first. An
// IPv6 link-local address, which an address bar takes only with its interface named, is left out.
QStringList webPageUrls(const QHostAddress& bound, quint16 port,
                        const QList<QHostAddress>& machineAddresses);

// As a log line says where the page is: "http://127.0.0.1:8080/", or "every address, port 8080:
// http://127.0.0.1:8080/ http://192.168.1.20:8080/".
QString webPageWhere(const QHostAddress& bound, quint16 port,
                     const QList<QHostAddress>& machineAddresses);

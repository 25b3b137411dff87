// SPDX-License-Identifier: MIT
// Where the window serves its meter's web page, as the operator chose it in View > Web page,
// and the rules that turn the choice into an address to listen on: the same as serve --http's.
#pragma once

#include "web_address.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The port the documentation's examples open.
inline constexpr quint16 kDefaultWebPort = 8080;

struct WebPageChoice {
    // A numeric address, as after --http: "127.0.0.1", "::1", "0.0.0.0".
    QString address = QStringLiteral("127.0.0.1");
    quint16 port = kDefaultWebPort;
    // Empty for none; needed for an address beyond this machine.
    QString tokenFile;
    bool operator==(const WebPageChoice&) const = default;
};

struct WebServing {
    WebAddress where;
    std::optional<QByteArray> token;
};

// Nothing for an address that is not numeric; an IPv6 one is taken with or without brackets.
std::optional<WebAddress> webAddressOf(const QString& address, quint16 port);

// What to listen on, the token read from its file; a choice that cannot be served is refused
// with WebServeError or WebTokenError, saying why without showing the token.
WebServing webServingOf(const WebPageChoice& choice);

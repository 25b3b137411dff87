// SPDX-License-Identifier: MIT
#include "web_page_choice.h"

#include "web_access.h"
#include "web_server.h"

// Turns the operator's typed address, port and token file into what the web server listens on. The
// address is parsed first, then checked against the need for a token, and the token file is read
// last.
std::optional<WebAddress> webAddressOf(const QString& address, quint16 port) {
    const QString host = address.trimmed();
    // "::1" with port 8080 becomes "[::1]:8080", which keeps the port's colon apart from the
    // address's own; "[::1]" is left as typed.
    const bool bare6 = host.contains(u':') && !host.startsWith(u'[');
    const QString text = (bare6 ? u'[' + host + u']' : host) + u':' + QString::number(port);
    // An empty address would read as the port alone, on the default address: not what was typed.
    return host.isEmpty() ? std::nullopt : parseWebAddress(text.toStdString());
}

WebServing webServingOf(const WebPageChoice& choice) {
    const std::optional<WebAddress> where = webAddressOf(choice.address, choice.port);
    if (!where) {
        throw WebServeError(QStringLiteral("\"%1\" is not a numeric address such as 127.0.0.1, "
                                           "::1 or 0.0.0.0.")
                                .arg(choice.address));
    }
    requireTokenBeyondThisMachine(where->address, !choice.tokenFile.isEmpty(),
                                  QStringLiteral("a token file"));
    if (choice.tokenFile.isEmpty()) {
        return {*where, std::nullopt};
    }
    return {*where, readWebToken(choice.tokenFile)};
}

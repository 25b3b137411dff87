// SPDX-License-Identifier: MIT
// Reading the name out of a Host header ("name", "name:port", "[v6]:port") and judging it.
#include "web_host.h"

#include <QHostAddress>
#include <QString>
#include <algorithm>
#include <optional>

namespace {

bool isPort(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The name without its port; nothing when the header is not a host and port.
std::optional<QByteArrayView> hostName(QByteArrayView host) {
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        const QByteArrayView after = close < 0 ? QByteArrayView() : host.sliced(close + 1);
        const bool portAfter =
            after.isEmpty() || (after.startsWith(':') && isPort(after.sliced(1)));
        // Brackets hold an IPv6 address alone, as in a URL.
        if (close < 0 || !portAfter || !host.first(close).contains(':')) {
            return std::nullopt;
        }
        return host.sliced(1, close - 1);
    }
    const qsizetype colon = host.indexOf(':');
    if (colon >= 0 && !isPort(host.sliced(colon + 1))) {
        return std::nullopt;
    }
    return colon < 0 ? host : host.first(colon);
}

} // namespace

bool namesThisMachine(QByteArrayView host) {
    const std::optional<QByteArrayView> name = hostName(host);
    if (!name || name->isEmpty()) {
        return false;
    }
    if (name->compare("localhost", Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(QString::fromLatin1(*name));
    return !address.isNull() && address.isLoopback();
}

// SPDX-License-Identifier: MIT
// Reading the web server's address and saying where it is.
#include "web_address.h"

#include <algorithm>
#include <charconv>

namespace {

// The whole text must be digits: from_chars() takes no sign, space or prefix, and stopping short
// of the end, as at the "x" of "8080x", is a refusal. A number too big for unsigned comes back as
// an error, and 65536 fails the range test before the cast could wrap it to 0. Port 0 is accepted.
std::optional<quint16> portNumber(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > 65535) {
        return std::nullopt;
    }
    return static_cast<quint16>(value);
}

bool isEveryAddress(const QHostAddress& address) {
    return address == QHostAddress(QHostAddress::AnyIPv4) ||
           address == QHostAddress(QHostAddress::AnyIPv6) ||
           address == QHostAddress(QHostAddress::Any);
}

// Whether a socket listening on every address of `bound`'s family is reached on `address`.
bool reachedOn(const QHostAddress& address, const QHostAddress& bound) {
    // An IPv6 link-local address means nothing without its interface, so it is no use in a URL. An
    // IPv4 one passes on to the family test.
    if (address.protocol() == QAbstractSocket::IPv6Protocol && address.isLinkLocal()) {
        return false;
    }
    return bound == QHostAddress(QHostAddress::Any) || address.protocol() == bound.protocol();
}

} // namespace

// Text without a colon is a port alone and leaves the address at its default, loopback: "8080"
// listens on 127.0.0.1. Otherwise the text is split into host and port, and both must be valid for
// anything to be returned.
std::optional<WebAddress> parseWebAddress(std::string_view text) {
    WebAddress parsed;
    std::string_view host;
    std::string_view port = text;
    if (text.starts_with('[')) {
        // For "[::1]:8080" the bracket closes at 4, which gives the host "::1" and the port
        // "8080". A bracketed address without a port has no "]:" and is refused.
        const std::size_t close = text.find("]:");
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        // A bracketed address is IPv6 alone, as in a URL.
        if (host.find(':') == std::string_view::npos) {
            return std::nullopt;
        }
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // An IPv6 address needs its brackets, or its last group would read as the port.
        if (host.find(':') != std::string_view::npos) {
            return std::nullopt;
        }
    }
    const std::optional<quint16> number = portNumber(port);
    if (!number) {
        return std::nullopt;
    }
    parsed.port = *number;
    // ":8080" has an empty host too, but its colon says that one was meant, so it goes through the
    // address check instead of passing as a port alone.
    if (!host.empty() || text.starts_with(':')) {
        // setAddress() takes "1" as 0.0.0.1 and the like; only the dotted and IPv6 forms count.
        const QString typed = QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()));
        // "1:8080" parses as an IPv4 address but has no dots, so it is refused. So is an address
        // that names its interface, such as "fe80::1%eth0".
        if (!parsed.address.setAddress(typed) ||
            (parsed.address.protocol() == QAbstractSocket::IPv4Protocol &&
             typed.count(u'.') != 3) ||
            !parsed.address.scopeId().isEmpty()) {
            return std::nullopt;
        }
    }
    return parsed;
}

bool staysOnThisMachine(const QHostAddress& address) {
    return address.isLoopback();
}

QString webAddressUrl(const QHostAddress& address, quint16 port) {
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return QStringLiteral("http://%1:%2/").arg(host).arg(port);
}

QStringList webPageUrls(const QHostAddress& bound, quint16 port,
                        const QList<QHostAddress>& machineAddresses) {
    if (!isEveryAddress(bound)) {
        return {webAddressUrl(bound, port)};
    }
    QList<QHostAddress> reached;
    for (const QHostAddress& address : machineAddresses) {
        if (reachedOn(address, bound)) {
            reached.append(address);
        }
    }
    // Stable, so that within the loopback addresses and within the rest the machine's own order is
    // kept.
    std::stable_partition(reached.begin(), reached.end(),
                          [](const QHostAddress& address) { return address.isLoopback(); });
    QStringList urls;
    for (const QHostAddress& address : reached) {
        urls.append(webAddressUrl(address, port));
    }
    return urls;
}

QString webPageWhere(const QHostAddress& bound, quint16 port,
                     const QList<QHostAddress>& machineAddresses) {
    const QString urls = webPageUrls(bound, port, machineAddresses).join(QLatin1Char(' '));
    if (!isEveryAddress(bound)) {
        return urls;
    }
    const QString every = QStringLiteral("every address, port %1").arg(port);
    // With no reachable address known, the line still tells the port.
    return urls.isEmpty() ? every : every + QStringLiteral(": ") + urls;
}

// SPDX-License-Identifier: MIT
// The head of a request to the web server, read from the bytes a client has sent so far. A
// read-only server needs the request line and a few headers; every size is bounded, so that no
// client makes it hold more than that.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The request line and headers together, their blank line included.
inline constexpr qsizetype kMaxRequestHeadBytes = 8 * 1024;
inline constexpr std::size_t kMaxRequestHeaders = 50;

struct HttpRequest {
    QByteArray method;
    // "HTTP/1.1" or "HTTP/1.0".
    QByteArray version;
    // The target's path and its query, apart; neither percent-decoded.
    QByteArray path;
    QByteArray query;
    // Names in lower case, values without the spaces around them, in the order sent.
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    // The first header of the name given in lower case.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

enum class HttpHeadStatus {
    // The blank line that ends the head has not come yet.
    Incomplete,
    Complete,
    // Refused as soon as the fault has come: a line ending in a bare line feed, for one, is
    // answered at once rather than waited on for a blank line that never ends the head.
    Malformed,
    // More than kMaxRequestHeadBytes, or more than kMaxRequestHeaders headers.
    TooLarge,
};

struct ParsedHttpHead {
    HttpHeadStatus status = HttpHeadStatus::Incomplete;
    HttpRequest request;
    // Why it is malformed or too large, for the answer's text.
    std::string problem;
};

// The head in the bytes received so far, read whole.
ParsedHttpHead parseHttpRequestHead(QByteArrayView received);

// The head of one connection's request as its bytes come: each byte is looked at once, however
// thinly a client trickles them, and the head is read whole only once it has all come.
class HttpHeadReader {
public:
    // `received` is every byte of the connection so far, those given before included.
    ParsedHttpHead read(QByteArrayView received);

private:
    // The bytes before this hold neither the head's end nor a fault.
    qsizetype m_scanned = 0;
};

// A query's parameter, percent-decoded; nothing when it is not there.
std::optional<QByteArray> queryParameter(QByteArrayView query, QByteArrayView name);
// The query without the parameter, its others in their order.
QByteArray queryWithout(QByteArrayView query, QByteArrayView name);

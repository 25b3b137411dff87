// SPDX-License-Identifier: MIT
// Reading a request's head strictly: whatever a browser, curl or Prometheus sends is read, and
// anything odd is refused rather than guessed at.
#include "http_request.h"

#include <QByteArrayList>
#include <algorithm>

namespace {

// Turns the bytes a client has sent into a request, or into a refusal with its reason.
// HttpHeadReader::read looks for the blank line across calls, keeping its place in m_scanned and
// checking line endings on the way; once the head is complete, readHead splits it and checks it
// line by line. The helpers work on views into the caller's bytes, while HttpRequest holds copies,
// so a request outlives the buffer it was read from. The query functions work on the raw query and
// decode no more than the value asked for.
constexpr QByteArrayView kHeadEnd = "\r\n\r\n";

bool isTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) {
        return false;
    }
    return QByteArrayView("\"(),/:;<=>?@[\\]{}").indexOf(c) < 0;
}

bool isToken(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Visible characters alone: no space, no control, nothing beyond ASCII.
bool isVisible(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F;
    });
}

bool isFieldValue(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        // Bytes from 0x80 up pass, so a UTF-8 value is kept; without the cast they would be
        // negative where char is signed, and refused.
        const auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u != 0x7F);
    });
}

QByteArrayView trimmedSpaces(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t')) {
        text.chop(1);
    }
    return text;
}

// The request stays empty, so nothing of a half-read head reaches the caller.
ParsedHttpHead refused(HttpHeadStatus status, std::string problem) {
    ParsedHttpHead parsed;
    parsed.status = status;
    parsed.problem = std::move(problem);
    return parsed;
}

bool readRequestLine(QByteArrayView line, HttpRequest& request) {
    const qsizetype firstSpace = line.indexOf(' ');
    const qsizetype lastSpace = line.lastIndexOf(' ');
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, which leaves "/a?b=1" between them. An
    // empty line, a leading space or a single space fails here.
    if (firstSpace <= 0 || lastSpace == firstSpace) {
        return false;
    }
    const QByteArrayView method = line.first(firstSpace);
    const QByteArrayView target = line.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = line.sliced(lastSpace + 1);
    // With more than two spaces in the line, the extra ones fall inside the target, where
    // isVisible refuses them.
    if (!isToken(method) || (version != "HTTP/1.1" && version != "HTTP/1.0") ||
        !target.startsWith('/') || !isVisible(target) || target.contains('#')) {
        return false;
    }
    const qsizetype question = target.indexOf('?');
    request.method = method.toByteArray();
    request.version = version.toByteArray();
    request.path = (question < 0 ? target : target.first(question)).toByteArray();
    // "/a" and "/a?" both give an empty query.
    request.query = question < 0 ? QByteArray() : target.sliced(question + 1).toByteArray();
    return true;
}

// The head whole, its blank line included; every line of it ends in CR LF, as the reader checked.
ParsedHttpHead readHead(QByteArrayView head) {
    ParsedHttpHead parsed;
    HttpRequest& request = parsed.request;
    // Dropping the blank line's CR LF leaves lines that each end in their own, so indexOf below
    // finds one every time and the loop ends on empty.
    QByteArrayView rest = head.chopped(2);
    bool first = true;
    while (!rest.isEmpty()) {
        const qsizetype lineEnd = rest.indexOf("\r\n");
        const QByteArrayView line = rest.first(lineEnd);
        rest = rest.sliced(lineEnd + 2);
        if (first) {
            first = false;
            if (!readRequestLine(line, request)) {
                return refused(HttpHeadStatus::Malformed,
                               "The request line is not \"METHOD /path HTTP/1.1\".");
            }
            continue;
        }
        // A line without a colon gets an empty name, which isToken refuses; an empty value is
        // allowed.
        const qsizetype colon = line.indexOf(':');
        const QByteArrayView name = colon < 0 ? QByteArrayView() : line.first(colon);
        const QByteArrayView value =
            colon < 0 ? QByteArrayView() : trimmedSpaces(line.sliced(colon + 1));
        // A name followed by a space, or a line folded onto the one before, has been used to
        // smuggle a header past one reader and not another.
        if (!isToken(name) || !isFieldValue(value)) {
            return refused(HttpHeadStatus::Malformed, "A header of the request is malformed.");
        }
        // Checked before adding: the 50th header is kept and the 51st refused.
        if (request.headers.size() == kMaxRequestHeaders) {
            return refused(HttpHeadStatus::TooLarge, "The request has more than " +
                                                         std::to_string(kMaxRequestHeaders) +
                                                         " headers.");
        }
        // Lower case here is what lets the host count below and header() compare names exactly.
        request.headers.emplace_back(name.toByteArray().toLower(), value.toByteArray());
    }
    const auto hosts = std::count_if(request.headers.begin(), request.headers.end(),
                                     [](const auto& header) { return header.first == "host"; });
    if (hosts > 1) {
        return refused(HttpHeadStatus::Malformed, "The request names its host more than once.");
    }
    if (hosts == 0 && request.version == "HTTP/1.1") {
        return refused(HttpHeadStatus::Malformed,
                       "An HTTP/1.1 request names its host (the Host header).");
    }
    parsed.status = HttpHeadStatus::Complete;
    return parsed;
}

} // namespace

// The comparison is exact, so a name given with capitals finds nothing.
std::optional<QByteArray> HttpRequest::header(QByteArrayView name) const {
    const auto it = std::find_if(headers.begin(), headers.end(),
                                 [&](const auto& header) { return header.first == name; });
    if (it == headers.end()) {
        return std::nullopt;
    }
    return it->second;
}

ParsedHttpHead parseHttpRequestHead(QByteArrayView received) {
    return HttpHeadReader().read(received);
}

ParsedHttpHead HttpHeadReader::read(QByteArrayView received) {
    // m_scanned moves on only past bytes that passed, so a later call resumes there, and a call
    // repeated after a refusal or a complete head gives the same result.
    for (const qsizetype end = std::min(received.size(), kMaxRequestHeadBytes); m_scanned < end;
         ++m_scanned) {
        const char c = received[m_scanned];
        const char before = m_scanned == 0 ? '\0' : received[m_scanned - 1];
        // True for a line feed without a carriage return before it, and equally for a carriage
        // return followed by anything else.
        if ((c == '\n') != (before == '\r')) {
            return refused(HttpHeadStatus::Malformed,
                           "A line of the request does not end in CR LF.");
        }
        // In "GET / HTTP/1.1\r\n\r\n" the last line feed is at 17, so the four bytes from 14 match
        // and the first 18 are the head. Bytes after it are left alone.
        if (c == '\n' && m_scanned >= 3 && received.sliced(m_scanned - 3, 4) == kHeadEnd) {
            return readHead(received.first(m_scanned + 1));
        }
    }
    // Reached only when the first 8192 bytes hold no end of head; exactly 8192 of them still count
    // as incomplete.
    if (received.size() > kMaxRequestHeadBytes) {
        return refused(HttpHeadStatus::TooLarge, "The request's head is longer than " +
                                                     std::to_string(kMaxRequestHeadBytes) +
                                                     " bytes.");
    }
    return {};
}

std::optional<QByteArray> queryParameter(QByteArrayView query, QByteArrayView name) {
    for (const QByteArray& pair : query.toByteArray().split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArrayView key =
            equals < 0 ? QByteArrayView(pair) : QByteArrayView(pair).first(equals);
        if (key == name) {
            // Plus signs become spaces before decoding, so that "%2B" still yields a real plus:
            // "a+b%2Bc" reads as "a b+c". A name without an equals sign gives an empty value, not
            // nothing.
            return QByteArray::fromPercentEncoding(
                (equals < 0 ? QByteArray() : pair.sliced(equals + 1)).replace('+', ' '));
        }
    }
    return std::nullopt;
}

QByteArray queryWithout(QByteArrayView query, QByteArrayView name) {
    QByteArrayList kept;
    for (const QByteArray& pair : query.toByteArray().split('&')) {
        const qsizetype equals = pair.indexOf('=');
        // Names are compared as sent, undecoded, and every pair of that name goes; empty pairs go
        // too, so "a=1&&b=2" without "a" is "b=2".
        if ((equals < 0 ? QByteArrayView(pair) : QByteArrayView(pair).first(equals)) != name &&
            !pair.isEmpty()) {
            kept.append(pair);
        }
    }
    return kept.join('&');
}

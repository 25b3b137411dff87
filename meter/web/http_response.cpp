// SPDX-License-Identifier: MIT
// Writing an answer with the headers that keep a read-only page safe in a browser.
#include "http_response.h"

// Builds answers and turns them into the bytes to send. textResponse makes a plain text body that
// begins with the status's reason phrase, and serializeResponse writes the status line from that
// same phrase, then the fixed headers, the answer's own and the body. Both rely on reasonPhrase,
// which has a fallback for statuses it does not list.
HttpResponse textResponse(int status, const QByteArray& text) {
    HttpResponse response;
    response.status = status;
    response.body = reasonPhrase(status) + ": " + text + '\n';
    return response;
}

QByteArray serializeResponse(const HttpResponse& response, bool headOnly) {
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                       reasonPhrase(response.status) + "\r\n";
    const auto put = [&bytes](const QByteArray& name, const QByteArray& value) {
        bytes += name + ": " + value + "\r\n";
    };
    put("Content-Type", response.contentType);
    // Counted from the body even when headOnly leaves it out, as a HEAD answer tells the length a
    // GET would have.
    put("Content-Length", QByteArray::number(response.body.size()));
    put("Connection", "close");
    // Live figures: a cached copy would show a power that is long gone.
    put("Cache-Control", "no-store");
    put("X-Content-Type-Options", "nosniff");
    put("Referrer-Policy", "no-referrer");
    put("X-Frame-Options", "DENY");
    // These follow the fixed headers and do not replace them: a name already written above would
    // be sent twice.
    for (const auto& [name, value] : response.headers) {
        put(name, value);
    }
    bytes += "\r\n";
    if (!headOnly) {
        bytes += response.body;
    }
    return bytes;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 421:
        return "Misdirected Request";
    case 426:
        return "Upgrade Required";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

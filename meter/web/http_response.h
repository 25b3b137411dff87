// SPDX-License-Identifier: MIT
// An answer of the web server, written whole: every answer closes its connection, so none needs
// to be told apart from the next.
#pragma once

#include <QByteArray>
#include <utility>
#include <vector>

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    HttpResponse& header(QByteArray name, QByteArray value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

// A short text answer for people: "Not Found: there is nothing at /x."
HttpResponse textResponse(int status, const QByteArray& text);

// The bytes sent: the status line, the headers every answer carries, the body unless `headOnly`
// (a HEAD request gets the headers a GET would).
QByteArray serializeResponse(const HttpResponse& response, bool headOnly);

// "Not Found" for 404, as HTTP names each status the server answers with.
QByteArray reasonPhrase(int status);

// SPDX-License-Identifier: MIT
// The bench of meters this program reads, shown to browsers and scraped by Prometheus over HTTP:
// a page at "/", the whole bench's live feed as a WebSocket at "/feed", each meter's own at
// "/feed/N" (N from 1, in bench order) and the figures at "/metrics". Read-only: nothing reaches
// a meter from here.
//
// Built on QTcpServer and Qt WebSockets rather than Qt 6.4's QHttpServer, a technical preview
// that can neither bound the connections it keeps, nor the size or number of a request's
// headers, nor drop a client that stops reading; the request's head is read here
// (http_request.h) and a feed's connection handed to QWebSocketServer once it has been checked.
#pragma once

#include "clock.h"
#include "exceptions.h"
#include "http_request.h"
#include "http_response.h"
#include "web_address.h"
#include "web_admission.h"
#include "web_bench.h"
#include "web_feed_lag.h"
#include "web_meter_feed.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The web server cannot listen where it was told.
class WebServeError : public Exception {
public:
    using Exception::Exception;
};

// What any client can hold of the server; tests make them small.
struct WebServerLimits {
    // A request's head must have come within this time, and its answer been taken.
    std::chrono::milliseconds requestTime{10000};
    ConnectionBounds connections;
    FeedLagBounds feedLag;
};

class WebServer {
public:
    using Log = std::function<void(const std::string& line)>;

    // `version` is what the scrape's build info names; `clock` says which readings are of the
    // last ten minutes.
    WebServer(std::string version, const Clock& clock, Log log, WebServerLimits limits = {});
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // The bench shown: its meters, added and taken off as the bench changes, and its ratio. The
    // page follows its changes as they come.
    WebBench& bench() { return *m_bench; }
    // Shows `bench` from now on, as it is and as it changes; it must outlive this server.
    void follow(MeterBench& bench) { m_bench->watch(bench); }
    // Shows the meter from now on, at the end of the bench, its card in `colour`.
    void addMeter(Meter& meter, WebMeterFeed::Hello hello,
                  std::string colour = cssColour(kMeterColours[0])) {
        m_bench->addMeter(meter, std::move(hello), std::move(colour));
    }
    // Listens on the address; with a token, every request must show it (see web_access.h).
    // Without one, it listens on this machine alone (requireTokenBeyondThisMachine()), and a
    // request must name it by this machine's own names (web_host.h).
    void listen(const WebAddress& where, std::optional<QByteArray> token);
    quint16 port() const { return m_server.serverPort(); }
    QString url() const { return webAddressUrl(m_server.serverAddress(), port()); }
    // Requests being read or answered, handshakes and feeds: what the bound counts.
    int connectionCount() const;
    std::size_t feedClientCount() const;

private:
    // A connection whose request is being read or answered.
    struct Request {
        QPointer<QTcpSocket> socket;
        QHostAddress peer;
        HttpHeadReader head;
        bool answered = false;
    };

    void accept();
    // The connections open, oldest first, as the admission of a newcomer weighs them.
    std::vector<OpenConnection> openConnections() const;
    std::vector<Request>::iterator requestOf(const QTcpSocket* socket);
    void readRequest(QTcpSocket* socket);
    // The answer to a complete request, or nothing when the socket went to a feed.
    std::optional<HttpResponse> answer(QTcpSocket* socket, const HttpRequest& request);
    std::optional<HttpResponse> openFeed(QTcpSocket* socket, const HttpRequest& request);
    HttpResponse page() const;
    HttpResponse metrics() const;
    void respond(Request& request, const HttpResponse& response, bool headOnly);
    void takeFeedClient();
    // Forgets the requests and upgrades whose connection has ended, and ends the upgrades whose
    // handshake never did.
    void prune();

    // A connection handed to Qt WebSockets. Qt 6.4 takes over every signal of a socket it
    // upgrades, so that its end is not seen from the socket: it is followed here from both ends,
    // and a socket still there once its feed has gone is deleted here.
    struct Upgrade {
        QPointer<QTcpSocket> socket;
        QHostAddress peer;
        QPointer<QWebSocket> feed;
        bool handshaken = false;
        QDeadlineTimer handshakeDeadline;
        bool ended() const;
    };

    std::string m_version;
    const Clock& m_clock;
    Log m_log;
    WebServerLimits m_limits;
    QTcpServer m_server;
    QWebSocketServer m_webSockets;
    // Let go first, with the browsers that follow it.
    std::unique_ptr<WebBench> m_bench;
    std::optional<QByteArray> m_token;
    QByteArray m_page;
    // In the order they came.
    std::vector<Request> m_requests;
    std::vector<Upgrade> m_upgrades;
    // The context of every signal this server takes; gone first, so that none reaches it while
    // its sockets are torn down.
    QObject m_context;
};

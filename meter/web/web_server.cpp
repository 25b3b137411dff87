// SPDX-License-Identifier: MIT
// Answering browsers and scrapers. Nothing here waits for a client: every answer is written whole
// and its connection closed, a client slower than the request time is cut off or gives way to a
// newcomer, and a feed that falls behind is dropped.
#include "web_server.h"

#include "web_access.h"
#include "web_host.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <charconv>

namespace {

const QString kDeadlineName = QStringLiteral("laserpower-request-deadline");

// The bench's feed, which names each message's meter.
constexpr QByteArrayView kBenchFeedPath = "/feed";

// N of "/feed/N", from 1; nothing for any other path.
std::optional<std::size_t> feedNumber(QByteArrayView path) {
    constexpr QByteArrayView kPrefix = "/feed/";
    if (!path.startsWith(kPrefix) || path.size() == kPrefix.size() || path[kPrefix.size()] == '0') {
        return std::nullopt;
    }
    std::size_t number = 0;
    const char* begin = path.data() + kPrefix.size();
    const char* end = path.data() + path.size();
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return number;
}

bool asksForWebSocket(const HttpRequest& request) {
    return request.header("upgrade").value_or(QByteArray()).toLower() == "websocket";
}

// A page from another site may open a WebSocket to this one with the user's cookie; a browser
// names the page's site as Origin, and only this site's own page is let in.
bool fromOwnPage(const HttpRequest& request) {
    const std::optional<QByteArray> origin = request.header("origin");
    return !origin || *origin == "http://" + request.header("host").value_or(QByteArray());
}

QByteArray pageTemplate() {
    QFile file(QStringLiteral(":/laserpower/web/page.html"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw WebServeError(QStringLiteral("The web page is missing from the program."));
    }
    return file.readAll();
}

} // namespace

WebServer::WebServer(std::string version, const Clock& clock, Log log, WebServerLimits limits)
    : m_version(std::move(version)), m_clock(clock), m_log(std::move(log)), m_limits(limits),
      m_webSockets(QStringLiteral("laserpower"), QWebSocketServer::NonSecureMode),
      m_bench(std::make_unique<WebBench>(m_log, m_clock)) {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_context, [this] { accept(); });
    QObject::connect(&m_webSockets, &QWebSocketServer::newConnection, &m_context,
                     [this] { takeFeedClient(); });
}

WebServer::~WebServer() {
    m_bench.reset();
    for (const Upgrade& upgrade : m_upgrades) {
        delete upgrade.socket.data();
    }
    m_server.close();
}

void WebServer::listen(const WebAddress& where, std::optional<QByteArray> token) {
    m_page = pageTemplate();
    m_token = std::move(token);
    // The listening socket is not counted: the bound is on clients.
    m_server.setMaxPendingConnections(m_limits.connections.total);
    if (!m_server.listen(where.address, where.port)) {
        throw WebServeError(
            QStringLiteral("Cannot serve the web page on %1: %2")
                .arg(webAddressUrl(where.address, where.port), m_server.errorString()));
    }
}

std::size_t WebServer::feedClientCount() const {
    return m_bench->clientCount();
}

void WebServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        prune();
        const Admission admission =
            admitConnection(openConnections(), socket->peerAddress(), m_limits.connections);
        if (!admission.admitted) {
            socket->write(serializeResponse(
                textResponse(503, "too many connections are open; try again later."), false));
            socket->disconnectFromHost();
            continue;
        }
        if (admission.closeFirst) {
            // Only a request still being read gives way, and those come first.
            const auto yielding =
                m_requests.begin() + static_cast<std::ptrdiff_t>(*admission.closeFirst);
            const QPointer<QTcpSocket> closed = yielding->socket;
            m_requests.erase(yielding);
            closed->abort();
        }
        m_requests.push_back({socket, socket->peerAddress(), {}, false});
        socket->setReadBufferSize(kMaxRequestHeadBytes + 1);
        auto* deadline = new QTimer(socket);
        deadline->setObjectName(kDeadlineName);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
        deadline->start(m_limits.requestTime);
        QObject::connect(socket, &QTcpSocket::readyRead, &m_context,
                         [this, socket] { readRequest(socket); });
        readRequest(socket);
    }
}

std::vector<OpenConnection> WebServer::openConnections() const {
    std::vector<OpenConnection> open;
    for (const Request& request : m_requests) {
        if (request.socket) {
            open.push_back({request.peer, !request.answered});
        }
    }
    for (const Upgrade& upgrade : m_upgrades) {
        if (!upgrade.ended()) {
            open.push_back({upgrade.peer, false});
        }
    }
    return open;
}

std::vector<WebServer::Request>::iterator WebServer::requestOf(const QTcpSocket* socket) {
    return std::find_if(m_requests.begin(), m_requests.end(),
                        [socket](const Request& request) { return request.socket == socket; });
}

void WebServer::readRequest(QTcpSocket* socket) {
    const auto request = requestOf(socket);
    if (request == m_requests.end()) {
        return;
    }
    // Copied out, and looked at from where the last read stopped.
    char received[kMaxRequestHeadBytes + 1];
    const qint64 got = socket->peek(received, sizeof received);
    const ParsedHttpHead head =
        request->head.read(QByteArrayView(received, std::max<qint64>(got, 0)));
    switch (head.status) {
    case HttpHeadStatus::Incomplete:
        return;
    case HttpHeadStatus::Malformed:
        respond(*request, textResponse(400, QByteArray::fromStdString(head.problem)), false);
        return;
    case HttpHeadStatus::TooLarge:
        respond(*request, textResponse(431, QByteArray::fromStdString(head.problem)), false);
        return;
    case HttpHeadStatus::Complete:
        break;
    }
    // Answered here unless the connection went to a feed, which leaves the request untouched.
    if (const std::optional<HttpResponse> response = answer(socket, head.request)) {
        respond(*request, *response, head.request.method == "HEAD");
    }
}

std::optional<HttpResponse> WebServer::answer(QTcpSocket* socket, const HttpRequest& request) {
    // With a token, a page of another site gets nothing under any name: the browser keeps the
    // token's cookie for the name it was given under.
    const std::optional<QByteArray> host = request.header("host");
    if (!m_token && host && !namesThisMachine(*host)) {
        return textResponse(421, "this server answers to this machine's own names alone: open it "
                                 "as http://localhost:" +
                                     QByteArray::number(port()) + "/.");
    }
    const WebAccessVerdict access = webAccess(request, m_token);
    if (access == WebAccessVerdict::Refused) {
        return textResponse(401, "this page needs its token: send the header \"Authorization: "
                                 "Bearer TOKEN\", or open the page once as /?token=TOKEN, after "
                                 "which the browser keeps it.")
            .header("WWW-Authenticate", "Bearer realm=\"laserpower\"");
    }
    const std::optional<std::size_t> feed = feedNumber(request.path);
    const bool benchFeed = request.path == kBenchFeedPath;
    const bool known = request.path == "/" || request.path == "/metrics" || benchFeed ||
                       (feed && *feed <= m_bench->meterCount());
    if (!known) {
        return textResponse(404, "there is nothing at this address.");
    }
    if (request.method != "GET" && request.method != "HEAD") {
        return textResponse(405, "this server is read-only: it answers GET and HEAD alone.")
            .header("Allow", "GET, HEAD");
    }
    if (access == WebAccessVerdict::AllowedFromAddress) {
        const QByteArray rest = queryWithout(request.query, "token");
        // The token as the browser showed it: it was checked to be the token's visible ASCII.
        return textResponse(303, "the token is kept as a cookie from here on.")
            .header("Location", request.path + (rest.isEmpty() ? QByteArray() : '?' + rest))
            .header("Set-Cookie", QByteArray(kWebTokenCookie.data(), kWebTokenCookie.size()) + '=' +
                                      *m_token + "; Path=/; HttpOnly; SameSite=Lax");
    }
    if (feed || benchFeed) {
        return openFeed(socket, request);
    }
    return request.path == "/" ? page() : metrics();
}

std::optional<HttpResponse> WebServer::openFeed(QTcpSocket* socket, const HttpRequest& request) {
    if (request.method != "GET" || !asksForWebSocket(request)) {
        return textResponse(426, "the feed is a WebSocket.").header("Upgrade", "websocket");
    }
    if (!fromOwnPage(request)) {
        return textResponse(403, "the feed is for this site's own page.");
    }
    // From here Qt WebSockets reads the handshake, still unread, and owns the socket; the
    // deadline goes with this server's part.
    QObject::disconnect(socket, nullptr, &m_context, nullptr);
    m_requests.erase(requestOf(socket));
    delete socket->findChild<QTimer*>(kDeadlineName, Qt::FindDirectChildrenOnly);
    QObject::disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kFeedSendBufferBytes);
    m_upgrades.push_back(
        {socket, socket->peerAddress(), nullptr, false,
         QDeadlineTimer(m_webSockets.handshakeTimeoutMS() + m_limits.requestTime.count())});
    m_webSockets.handleConnection(socket);
    return std::nullopt;
}

bool WebServer::Upgrade::ended() const {
    return socket.isNull() || (handshaken && feed.isNull()) ||
           (!handshaken && handshakeDeadline.hasExpired());
}

int WebServer::connectionCount() const {
    return static_cast<int>(openConnections().size());
}

void WebServer::prune() {
    std::erase_if(m_requests, [](const Request& request) { return request.socket.isNull(); });
    std::erase_if(m_upgrades, [](const Upgrade& upgrade) {
        if (!upgrade.ended()) {
            return false;
        }
        if (upgrade.socket) {
            upgrade.socket->abort();
            upgrade.socket->deleteLater();
        }
        return true;
    });
}

void WebServer::takeFeedClient() {
    while (QWebSocket* socket = m_webSockets.nextPendingConnection()) {
        // The upgrade it came from: the same peer's address and port.
        const auto upgrade =
            std::find_if(m_upgrades.begin(), m_upgrades.end(), [socket](const Upgrade& each) {
                return !each.handshaken && each.socket &&
                       each.socket->peerPort() == socket->peerPort() &&
                       each.socket->peerAddress() == socket->peerAddress();
            });
        const QByteArray path = socket->requestUrl().path().toUtf8();
        const std::optional<std::size_t> feed = feedNumber(path);
        const bool benchFeed = path == kBenchFeedPath;
        // A meter taken off the bench while its feed's handshake went on has no feed now.
        if (upgrade == m_upgrades.end() ||
            (!benchFeed && (!feed || *feed > m_bench->meterCount()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        upgrade->handshaken = true;
        upgrade->feed = socket;
        if (benchFeed) {
            m_bench->follow(socket);
        } else {
            m_bench->meterFeed(*feed - 1).follow(socket);
        }
        const std::string peer = socket->peerAddress().toString().toStdString();
        new FeedLagWatch(*socket, m_limits.feedLag, [this, peer] {
            const double seconds = std::chrono::duration<double>(m_limits.feedLag.longest).count();
            m_log("Dropped a web browser at " + peer + ": it fell more than " +
                  QByteArray::number(seconds).toStdString() + " s behind its feed.");
        });
    }
}

HttpResponse WebServer::page() const {
    HttpResponse response;
    response.contentType = "text/html; charset=utf-8";
    // The bench as it is now, shown at once while the page's feed opens.
    response.body = QByteArray(m_page).replace(
        "data-meters=\"1\"", "data-meters=\"" + QByteArray::number(m_bench->meterCount()) + '"');
    // Everything the page needs is in it; the feed is the one thing it fetches, from here.
    response.header("Content-Security-Policy",
                    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                    "connect-src 'self'; img-src data:; base-uri 'none'; form-action 'none'; "
                    "frame-ancestors 'none'");
    return response;
}

HttpResponse WebServer::metrics() const {
    HttpResponse response;
    response.contentType = kMetricsContentType.toByteArray();
    response.body = metricsText(m_bench->figures(), m_version, m_bench->ratioFigures());
    return response;
}

void WebServer::respond(Request& request, const HttpResponse& response, bool headOnly) {
    QTcpSocket* socket = request.socket;
    request.answered = true;
    // One request a connection: whatever else the client sends is not read.
    QObject::disconnect(socket, &QTcpSocket::readyRead, &m_context, nullptr);
    socket->write(serializeResponse(response, headOnly));
    socket->disconnectFromHost();
}

// SPDX-License-Identifier: MIT
// The web server on a real socket, in front of a meter whose reports the test makes: each path
// and method answered as a read-only server should, to this machine's names alone, the token
// asked for, the feed following the meter, and a bound on what any client can hold: connections
// from one address and in all, slow requests, a stuck feed or one fallen behind.
#include "fake_clock.h"
#include "meter_protocol.h"
#include "reporting_meter.h"
#include "web_server.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <algorithm>
#include <gtest/gtest.h>

namespace web_server_test {
namespace {

using namespace std::chrono_literals;

const QByteArray kToken = "0123456789abcdef0123456789abcdef-secret";

HelloEvent helloOf(const Meter& meter) {
    HelloEvent hello;
    hello.holder = meter.requesterName();
    hello.port = meter.portName();
    hello.device = "/dev/ttyUSB0";
    hello.identity = "usb-\"lab\"";
    hello.unit = meter.unit();
    hello.link = meter.linkState();
    hello.tickInterval = meter.tickInterval();
    return hello;
}

struct Answer {
    int status = 0;
    QList<QByteArray> headers;
    QByteArray body;
    bool has(const QByteArray& header) const {
        return std::any_of(headers.begin(), headers.end(), [&](const QByteArray& line) {
            return line.toLower() == header.toLower();
        });
    }
    QByteArray value(const QByteArray& name) const {
        for (const QByteArray& line : headers) {
            if (line.toLower().startsWith(name.toLower() + ": ")) {
                return line.sliced(name.size() + 2);
            }
        }
        return {};
    }
};

Answer parsedAnswer(const QByteArray& bytes) {
    Answer answer;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) {
        return answer;
    }
    QList<QByteArray> lines = bytes.left(end).split('\n');
    for (QByteArray& line : lines) {
        line = line.trimmed();
    }
    answer.status = lines.front().split(' ').value(1).toInt();
    answer.headers = lines.mid(1);
    answer.body = bytes.sliced(end + 4);
    return answer;
}

// A request cut off after 300 ms; a feed dropped only when it leaves 1 MiB unread, unless a test
// says otherwise.
WebServerLimits testLimits() {
    WebServerLimits limits;
    limits.requestTime = 300ms;
    limits.feedLag.longest = 10min;
    return limits;
}

// A connection to the server from one of this machine's loopback addresses: 127.0.0.1 as a
// browser here, others as clients of addresses of their own.
std::unique_ptr<QTcpSocket> connectionTo(quint16 port,
                                         const QString& from = QStringLiteral("127.0.0.1")) {
    auto socket = std::make_unique<QTcpSocket>();
    EXPECT_TRUE(socket->bind(QHostAddress(from), 0)) << from.toStdString();
    socket->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket->waitForConnected(5000));
    return socket;
}

// The head of a WebSocket handshake for the first feed, with the headers given.
QByteArray feedHandshake(const QByteArray& headers = "Host: 127.0.0.1\r\n") {
    return "GET /feed/1 HTTP/1.1\r\n" + headers +
           "Upgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

class WebServed : public testing::Test {
protected:
    explicit WebServed(std::optional<QByteArray> token = std::nullopt,
                       WebServerLimits limits = testLimits())
        : server(
              "0.1", clock, [this](const std::string& line) { log.push_back(line); }, limits) {
        server.addMeter(meter, [this] { return helloOf(meter); });
        server.listen(WebAddress{QHostAddress(QHostAddress::LocalHost), 0}, std::move(token));
    }

    // The bytes sent, and what came back until the server closed the connection.
    Answer exchange(const QByteArray& request, const QString& from = QStringLiteral("127.0.0.1")) {
        const std::unique_ptr<QTcpSocket> connection = connectionTo(server.port(), from);
        QTcpSocket& socket = *connection;
        QByteArray received;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
        socket.write(request);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
            << request.left(60).toStdString();
        received += socket.readAll();
        return parsedAnswer(received);
    }

    // The head of the answer, the connection left open by the server or not.
    Answer answerHead(const QByteArray& request) {
        const std::unique_ptr<QTcpSocket> socket = connectionTo(server.port());
        QByteArray received;
        QObject::connect(socket.get(), &QTcpSocket::readyRead,
                         [&] { received += socket->readAll(); });
        socket->write(request);
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.contains("\r\n\r\n"); }, 5000))
            << request.left(60).toStdString();
        return parsedAnswer(received);
    }

    Answer get(const QByteArray& target, const QByteArray& headers = {}) {
        return exchange("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
    }

    QUrl feedUrl(int number = 1) const {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/feed/%2").arg(server.port()).arg(number));
    }

    bool logged(const std::string& text) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    std::vector<std::string> log;
    ReportingMeter meter;
    FakeClock clock;
    WebServer server;
};

// A browser following a feed, every message it is sent kept.
class FeedBrowser {
public:
    explicit FeedBrowser(const QUrl& feed) {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
                         [this](const QString& message) { messages.append(message); });
        m_socket.open(feed);
    }
    // Whether `count` messages came, the event loop let run meanwhile.
    bool hasHeard(qsizetype count) {
        return QTest::qWaitFor([&] { return messages.size() == count; }, 5000);
    }

    QList<QString> messages;

private:
    QWebSocket m_socket;
};

class WebServedWithToken : public WebServed {
protected:
    WebServedWithToken() : WebServed(kToken) {}
};

TEST_F(WebServed, AnswersItsFewPathsAndRefusesEverythingElse) {
    const QByteArray host = "Host: 127.0.0.1\r\n";
    const struct {
        QByteArray request;
        int status;
        QByteArray header;
    } cases[] = {
        {"GET / HTTP/1.1\r\n" + host + "\r\n", 200, "Content-Type: text/html; charset=utf-8"},
        {"GET /metrics HTTP/1.1\r\n" + host + "\r\n", 200,
         "Content-Type: text/plain; version=0.0.4; charset=utf-8"},
        {"HEAD /metrics HTTP/1.0\r\n\r\n", 200, "Connection: close"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\nab", 405, "Allow: GET, HEAD"},
        {"PUT /metrics HTTP/1.1\r\n" + host + "\r\n", 405, "Allow: GET, HEAD"},
        {"DELETE /feed/1 HTTP/1.1\r\n" + host + "\r\n", 405, "Allow: GET, HEAD"},
        {"OPTIONS / HTTP/1.1\r\n" + host + "\r\n", 405, "Allow: GET, HEAD"},
        {"GET /index.html HTTP/1.1\r\n" + host + "\r\n", 404, "Cache-Control: no-store"},
        {"GET /../../etc/passwd HTTP/1.1\r\n" + host + "\r\n", 404, "Connection: close"},
        {"GET /metrics/ HTTP/1.1\r\n" + host + "\r\n", 404, "Connection: close"},
        {"GET /feed/2 HTTP/1.1\r\n" + host + "\r\n", 404, "Connection: close"},
        {"GET /feed/0 HTTP/1.1\r\n" + host + "\r\n", 404, "Connection: close"},
        {"GET /feed/01 HTTP/1.1\r\n" + host + "\r\n", 404, "Connection: close"},
        {"GET /feed/1 HTTP/1.1\r\n" + host + "\r\n", 426, "Upgrade: websocket"},
        {"GET /feed/1 HTTP/1.1\r\nUpgrade: websocket\r\nOrigin: http://evil.example\r\n" + host +
             "\r\n",
         403, "Connection: close"},
        {"nonsense\r\n\r\n", 400, "Connection: close"},
        {"GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", 400, "Connection: close"},
        {"GET / HTTP/1.1\r\n\r\n", 400, "Connection: close"},
        // Answered at once, not left for the blank line that would end a head of CR LF lines.
        {"GET / HTTP/1.1\nHost: 127.0.0.1\n\n", 400, "Connection: close"},
        {"GET /" + QByteArray(kMaxRequestHeadBytes, 'a') + " HTTP/1.1\r\n\r\n", 431,
         "Connection: close"},
    };
    for (const auto& each : cases) {
        const Answer answer = exchange(each.request);
        EXPECT_EQ(answer.status, each.status) << each.request.left(60).toStdString();
        EXPECT_TRUE(answer.has(each.header))
            << each.request.left(60).toStdString() << " lacks " << each.header.toStdString();
    }
}

// A page of another site whose name resolves to 127.0.0.1 is, to the browser, a page of the same
// site as the server; it still names its own site in Host, and gets nothing.
TEST_F(WebServed, AnswersToThisMachinesNamesAloneBeforeServingAnything) {
    const QByteArray port = QByteArray::number(server.port());
    const struct {
        QByteArray host;
        int status;
    } hosts[] = {
        {"127.0.0.1:" + port, 200},    {"localhost:" + port, 200}, {"[::1]:" + port, 200},
        {"evil.example:" + port, 421}, {"evil.example", 421},      {"192.168.1.20:" + port, 421},
    };
    for (const auto& each : hosts) {
        const QByteArray host = "Host: " + each.host + "\r\n";
        const QByteArray origin = "Origin: http://" + each.host + "\r\n";
        for (const QByteArray& request :
             {"GET / HTTP/1.1\r\n" + host + "\r\n", "GET /metrics HTTP/1.1\r\n" + host + "\r\n"}) {
            const Answer answer = exchange(request);
            EXPECT_EQ(answer.status, each.status) << request.toStdString();
            if (each.status != 200) {
                EXPECT_FALSE(answer.body.contains("laserpower_")) << answer.body.toStdString();
            }
        }
        const Answer feed = answerHead(feedHandshake(host + origin));
        EXPECT_EQ(feed.status, each.status == 200 ? 101 : each.status) << each.host.toStdString();
    }
}

TEST_F(WebServed, HeadGetsTheHeadersOfGetWithoutTheBody) {
    const Answer got = get("/");
    const Answer head = exchange("HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(head.headers, got.headers);
    EXPECT_EQ(got.value("Content-Length").toInt(), got.body.size());
}

TEST_F(WebServed, ThePageIsSelfContainedAndKnowsHowManyMeters) {
    const Answer page = get("/");
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("data-meters=\"1\""));
    EXPECT_TRUE(page.value("Content-Security-Policy").contains("default-src 'none'"));
    // Nothing is fetched from another host: no link or source leaves the page.
    EXPECT_FALSE(page.body.contains("src=")) << "the page loads something";
    EXPECT_FALSE(page.body.contains("href=")) << "the page links something";
    EXPECT_FALSE(page.body.contains("@import"));
}

TEST_F(WebServed, MetricsTellTheMetersLastReadingInWatts) {
    EXPECT_FALSE(get("/metrics").body.contains("laserpower_power_watts{"));
    meter.read(12.5, 1'781'429'213'412);
    meter.read(25.0, 1'781'429'213'612);
    const QByteArray metrics = get("/metrics").body;
    EXPECT_TRUE(metrics.contains("laserpower_power_watts{port=\"COM3\",device=\"/dev/ttyUSB0\","
                                 "identity=\"usb-\\\"lab\\\"\"} 0.025\n"))
        << metrics.toStdString();
    EXPECT_TRUE(metrics.contains("laserpower_readings_total{port=\"COM3\"} 2\n"));
    EXPECT_TRUE(metrics.contains(
        "laserpower_last_reading_timestamp_seconds{port=\"COM3\"} 1781429213.612"));
    EXPECT_TRUE(metrics.contains("laserpower_link_up{port=\"COM3\"} 1\n"));
    EXPECT_TRUE(metrics.contains("laserpower_build_info{version=\"0.1\"} 1\n"));
    // A lost meter's last power is not its power: the sample is left out until a new reading.
    meter.lose();
    const QByteArray lost = get("/metrics").body;
    EXPECT_TRUE(lost.contains("laserpower_link_up{port=\"COM3\"} 0\n"));
    EXPECT_FALSE(lost.contains("laserpower_power_watts{")) << lost.toStdString();
    EXPECT_TRUE(lost.contains("laserpower_last_reading_timestamp_seconds{port=\"COM3\"} "
                              "1781429213.612\n"));
    meter.tell(LinkEvent{MeterLinkState::Answering});
    EXPECT_FALSE(get("/metrics").body.contains("laserpower_power_watts{"));
    meter.read(218.51, 1'781'429'214'012);
    EXPECT_TRUE(get("/metrics").body.contains("identity=\"usb-\\\"lab\\\"\"} 0.21851\n"))
        << "the meter's digits, not 218.51 / 1000 = 0.21850999999999998";
}

TEST_F(WebServedWithToken, AsksForTheTokenAndNeverShowsIt) {
    const struct {
        QByteArray target;
        QByteArray headers;
        int status;
    } cases[] = {
        {"/metrics", "", 401},
        {"/", "", 401},
        {"/nothing-here", "", 401},
        {"/metrics", "Authorization: Bearer wrong\r\n", 401},
        {"/metrics", "Authorization: Bearer " + kToken + "\r\n", 200},
        {"/metrics", "Authorization: bearer " + kToken + "\r\n", 200},
        {"/", "Cookie: laserpower_token=" + kToken + "\r\n", 200},
        {"/metrics?token=" + kToken.left(10), "", 401},
        {"/nothing-here", "Authorization: Bearer " + kToken + "\r\n", 404},
    };
    for (const auto& each : cases) {
        const Answer answer = get(each.target, each.headers);
        EXPECT_EQ(answer.status, each.status)
            << each.target.toStdString() << ' ' << each.headers.toStdString();
        EXPECT_FALSE(answer.body.contains(kToken)) << each.target.toStdString();
        if (each.status == 401) {
            EXPECT_EQ(answer.value("WWW-Authenticate"), "Bearer realm=\"laserpower\"");
            EXPECT_TRUE(answer.body.contains("\"Authorization: Bearer TOKEN\"") &&
                        answer.body.contains("/?token=TOKEN"))
                << "the refusal says how to give the token: " << answer.body.toStdString();
        }
    }
    for (const std::string& line : log) {
        EXPECT_EQ(line.find(kToken.toStdString()), std::string::npos) << line;
    }
}

// Reached from other machines by names of their own, the server cannot know its names; the token
// keeps other sites out, its cookie being kept for the name it was given under.
TEST_F(WebServedWithToken, AnswersToAnyNameWithTheToken) {
    for (const QByteArray& host : {QByteArray("lab-pc.example:8080"), QByteArray("127.0.0.1")}) {
        const QByteArray request = "GET /metrics HTTP/1.1\r\nHost: " + host + "\r\n";
        EXPECT_EQ(exchange(request + "\r\n").status, 401) << host.toStdString();
        EXPECT_EQ(exchange(request + "Authorization: Bearer " + kToken + "\r\n\r\n").status, 200)
            << host.toStdString();
    }
}

TEST_F(WebServedWithToken, ABrowserShowsItOnceAndKeepsItAsACookie) {
    const Answer answer = get("/?view=phone&token=" + kToken);
    EXPECT_EQ(answer.status, 303);
    EXPECT_EQ(answer.value("Location"), "/?view=phone");
    // Lax, so that a link from another site's page, a top-level navigation, still carries it on
    // after the redirect.
    EXPECT_EQ(answer.value("Set-Cookie"),
              "laserpower_token=" + kToken + "; Path=/; HttpOnly; SameSite=Lax");
    EXPECT_EQ(get("/metrics?token=" + kToken).value("Location"), "/metrics");
}

TEST_F(WebServedWithToken, TheFeedWantsTheTokenToo) {
    QWebSocket refused;
    bool closed = false;
    QObject::connect(&refused, &QWebSocket::disconnected, [&] { closed = true; });
    refused.open(feedUrl());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000));
    EXPECT_EQ(server.feedClientCount(), 0U);

    QNetworkRequest request(feedUrl());
    request.setRawHeader("Authorization", "Bearer " + kToken);
    QWebSocket shown;
    QList<QString> messages;
    QObject::connect(&shown, &QWebSocket::textMessageReceived,
                     [&](const QString& message) { messages.append(message); });
    shown.open(request);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 5000));
}

TEST_F(WebServed, TheFeedSendsTheHelloThenEveryEventAsTheSocketDoes) {
    FeedBrowser browser(feedUrl());
    const QList<QString>& messages = browser.messages;
    ASSERT_TRUE(browser.hasHeard(1));
    EXPECT_EQ(messages[0].toUtf8(), encodeMeterEvent(helloOf(meter)).chopped(1));
    meter.read(12.5, 1'781'429'213'412);
    meter.lose();
    ASSERT_TRUE(browser.hasHeard(3));
    EXPECT_EQ(messages[1].toUtf8(),
              encodeMeterEvent(ReadingEvent{12.5, 1'781'429'213'412}).chopped(1));
    EXPECT_EQ(messages[2].toUtf8(), encodeMeterEvent(LinkEvent{MeterLinkState::Lost}).chopped(1));
}

// A page opened now draws the last ten minutes at once, even while the meter is lost.
TEST_F(WebServed, APageThatJoinsIsSentTheLastTenMinutesAfterTheHello) {
    const std::int64_t now = clock.wallTimeMs();
    meter.read(99.5, now - 11 * 60'000);
    meter.read(51.71, now - 9 * 60'000);
    meter.read(0.102, now - 1'000);
    meter.lose();
    FeedBrowser browser(feedUrl());
    const QList<QString>& messages = browser.messages;
    ASSERT_TRUE(browser.hasHeard(2));
    EXPECT_EQ(messages[0].toUtf8(), encodeMeterEvent(helloOf(meter)).chopped(1));
    EXPECT_EQ(messages[1].toUtf8(), "{\"event\":\"history\",\"unit\":\"mW\",\"readings\":[[51.71," +
                                        QByteArray::number(now - 9 * 60'000) + "],[0.102," +
                                        QByteArray::number(now - 1'000) + "]]}");
    meter.read(0.103, now);
    ASSERT_TRUE(browser.hasHeard(3));
    EXPECT_EQ(messages[2].toUtf8(), encodeMeterEvent(ReadingEvent{0.103, now}).chopped(1));
}

// A meter joined through another laserpower changes holder when that one ends; a failure is the
// asking program's alone, and nobody asks through the web.
TEST_F(WebServed, TheFeedSendsAHolderChangeButNoFailure) {
    FeedBrowser browser(feedUrl());
    const QList<QString>& messages = browser.messages;
    ASSERT_TRUE(browser.hasHeard(1));
    const HolderEvent change{"laserpower watch (process 4242)", ""};
    meter.tell(FailedEvent{FailureKind::Busy, "Busy.", meter.requesterName()});
    meter.tell(change);
    meter.read(12.5, 1'781'429'213'412);
    ASSERT_TRUE(browser.hasHeard(3));
    EXPECT_EQ(messages[1].toUtf8(), encodeMeterEvent(change).chopped(1));
    EXPECT_EQ(messages[2].toUtf8(),
              encodeMeterEvent(ReadingEvent{12.5, 1'781'429'213'412}).chopped(1));
}

TEST_F(WebServed, TheFeedIsForThisSitesOwnPage) {
    const struct {
        QByteArray origin;
        bool opens;
    } cases[] = {
        {"http://127.0.0.1:" + QByteArray::number(server.port()), true},
        {"http://evil.example", false},
        {"http://127.0.0.1:1", false},
        {"null", false},
    };
    for (const auto& each : cases) {
        QNetworkRequest request(feedUrl());
        request.setRawHeader("Origin", each.origin);
        // Before the socket, whose end still tells of its closing.
        bool hello = false;
        bool closed = false;
        QWebSocket browser;
        QObject::connect(&browser, &QWebSocket::textMessageReceived,
                         [&](const QString&) { hello = true; });
        QObject::connect(&browser, &QWebSocket::disconnected, [&] { closed = true; });
        browser.open(request);
        EXPECT_TRUE(QTest::qWaitFor([&] { return hello || closed; }, 5000));
        EXPECT_EQ(hello, each.opens) << each.origin.toStdString();
    }
}

class WebServedWithinSmallBounds : public WebServed {
protected:
    static WebServerLimits smallBounds() {
        WebServerLimits limits = testLimits();
        limits.connections.total = 6;
        return limits;
    }
    WebServedWithinSmallBounds() : WebServed(std::nullopt, smallBounds()) {}
};

TEST_F(WebServedWithinSmallBounds, ConnectionsWhoseRequestHasComeAreBoundedInAll) {
    // Feeds: connections whose request has come, which neither give way nor reach a deadline.
    std::vector<std::unique_ptr<QTcpSocket>> feeds;
    for (std::size_t i = 0; i < 6; ++i) {
        feeds.push_back(connectionTo(server.port()));
        feeds.back()->write(feedHandshake());
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.feedClientCount() == i + 1; }, 5000));
    }
    const QByteArray scrape = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    EXPECT_EQ(exchange(scrape).status, 503);
    EXPECT_EQ(server.connectionCount(), 6);
    feeds.front()->abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() < 6; }, 5000))
        << server.connectionCount() << " connections, " << server.feedClientCount() << " feeds";
    EXPECT_EQ(exchange(scrape).status, 200);
}

class WebServedWithTokenWithinSmallBounds : public WebServed {
protected:
    static WebServerLimits smallBounds() {
        WebServerLimits limits = testLimits();
        limits.connections.total = 8;
        // Long enough for the crowd to stay for the whole test.
        limits.requestTime = 10min;
        return limits;
    }
    WebServedWithTokenWithinSmallBounds() : WebServed(kToken, smallBounds()) {}
};

// Clients that trickle their requests, from several addresses, more than the server keeps: one
// that sends its request whole, with the token, is answered all the same, from an address of its
// own or from one of theirs; one whose request has come without it is let go at once.
TEST_F(WebServedWithTokenWithinSmallBounds, ATricklingCrowdCannotKeepOutAClientWithTheToken) {
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        for (int i = 0; i < 4; ++i) {
            crowd.push_back(connectionTo(server.port(), QString::fromLatin1(from)));
            crowd.back()->write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 8; }, 5000))
        << server.connectionCount();
    const QByteArray scrape = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const char* from : {"127.0.0.2", "127.0.0.5", "127.0.0.1", "127.0.0.4"}) {
        EXPECT_EQ(exchange(scrape + "Authorization: Bearer " + kToken + "\r\n\r\n",
                           QString::fromLatin1(from))
                      .status,
                  200)
            << from;
    }
    const Answer refused = exchange(scrape + "\r\n", QStringLiteral("127.0.0.5"));
    EXPECT_EQ(refused.status, 401);
    EXPECT_LE(server.connectionCount(), 8);
}

TEST_F(WebServed, AClientThatNeverEndsItsRequestIsCutOff) {
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, server.port());
    slow.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 1; }, 5000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return slow.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 0; }, 5000));
}

TEST_F(WebServed, AStuckFeedIsDroppedAndTheOthersGoOn) {
    // A browser that completes the handshake and then reads nothing more.
    const std::unique_ptr<QTcpSocket> stuck = connectionTo(server.port());
    stuck->setReadBufferSize(1);
    stuck->write(feedHandshake());
    QWebSocket reading;
    int readings = 0;
    QObject::connect(&reading, &QWebSocket::textMessageReceived, [&](const QString& message) {
        readings += message.contains(QLatin1String("\"reading\"")) ? 1 : 0;
    });
    reading.open(feedUrl());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.feedClientCount() == 2; }, 5000));
    // The reading browser takes each batch before the next is sent, as a browser keeping up does.
    int sent = 0;
    while (server.feedClientCount() == 2 && sent < 1'000'000) {
        for (int i = 0; i < 100; ++i, ++sent) {
            meter.read(12.5 + sent, 1'781'429'213'412 + sent);
        }
        QElapsedTimer waited;
        waited.start();
        while (readings < sent && waited.elapsed() < 5000) {
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(server.feedClientCount(), 1U) << "after " << sent << " readings";
    EXPECT_TRUE(QTest::qWaitFor([&] { return readings == sent; }, 10000))
        << readings << " of " << sent;
    EXPECT_TRUE(logged("left more than"));
}

class WebServedWithAFeedLagBound : public WebServed {
protected:
    static WebServerLimits lagBound() {
        WebServerLimits limits = testLimits();
        limits.feedLag = {100ms, 1500ms};
        return limits;
    }
    WebServedWithAFeedLagBound() : WebServed(std::nullopt, lagBound()) {}
};

// A browser that reads nothing is dropped once it is behind by the bound's time, while a few
// readings wait for it: long before any queue of bytes would fill.
TEST_F(WebServedWithAFeedLagBound, AFeedFallenBehindIsDroppedByTimeAndTheOthersGoOn) {
    const std::unique_ptr<QTcpSocket> stuck = connectionTo(server.port());
    stuck->write(feedHandshake());
    FeedBrowser reading(feedUrl());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.feedClientCount() == 2; }, 5000));
    meter.read(12.5, 1'781'429'213'412);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.feedClientCount() == 1; }, 10000));
    EXPECT_TRUE(logged("at 127.0.0.1: it fell more than 1.5 s behind its feed")) << log.size();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return stuck->state() == QAbstractSocket::UnconnectedState; }, 5000));
    meter.read(25.0, 1'781'429'213'612);
    EXPECT_TRUE(reading.hasHeard(3)) << reading.messages.join('\n').toStdString();
}

} // namespace
} // namespace web_server_test

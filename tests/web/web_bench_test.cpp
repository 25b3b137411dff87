// SPDX-License-Identifier: MIT
// The web server in front of a bench of two meters, from outside: a browser on the bench's feed
// hears every meter, each message naming it, and the ratio, and a meter taken off or added and a
// ratio chosen or given up reach it without a reload; a scrape has a series per meter and the
// ratio's, and passes Prometheus's own check. The meters are first ones whose reports the test
// makes, then simulated meters on a bench of meters the server follows.
#include "fake_clock.h"
#include "meter_bench.h"
#include "meter_simulator.h"
#include "reporting_meter.h"
#include "web_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <gtest/gtest.h>

namespace web_bench_test {
namespace {

HelloEvent helloOf(const Meter& meter) {
    HelloEvent hello;
    hello.holder = meter.requesterName();
    hello.port = meter.portName();
    hello.device = "/dev/ttyUSB0";
    hello.unit = meter.unit();
    hello.link = meter.linkState();
    return hello;
}

// A browser on the bench's feed, each message kept as the object it is.
class BenchBrowser {
public:
    explicit BenchBrowser(quint16 port) {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            messages.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/feed").arg(port)));
    }
    // The messages that came since the last look, once `count` have.
    std::vector<QJsonObject> next(std::size_t count) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return messages.size() >= m_seen + count; }, 5000))
            << "heard " << messages.size() - m_seen << " of " << count;
        // What comes after them, had the server sent more, would be seen here.
        QTest::qWait(20);
        std::vector<QJsonObject> got(messages.begin() + static_cast<std::ptrdiff_t>(m_seen),
                                     messages.end());
        m_seen = messages.size();
        return got;
    }

    std::vector<QJsonObject> messages;

private:
    QWebSocket m_socket;
    std::size_t m_seen = 0;
};

// "event meter" of each message, and what tells it apart: "reading COM1 12.5", "bench COM1,COM3
// ratio COM3/COM1".
std::vector<std::string> summary(const std::vector<QJsonObject>& messages) {
    std::vector<std::string> lines;
    for (const QJsonObject& message : messages) {
        const QString event = message["event"].toString();
        QString line = event;
        if (event == "bench") {
            QStringList meters;
            for (const QJsonValue meter : message["meters"].toArray()) {
                meters << meter.toString();
            }
            QStringList colours;
            for (const QJsonValue colour : message["colours"].toArray()) {
                colours << colour.toString();
            }
            line +=
                ' ' + meters.join(',') + ' ' + colours.join(',') + " ratio " +
                (message["ratio"].isNull() ? QStringLiteral("none") : message["ratio"].toString());
        } else if (event == "ratio") {
            line += ' ' + message["ratio"].toString() + ' ' +
                    (message["percent"].isNull() ? QStringLiteral("n/a")
                                                 : QString::number(message["percent"].toDouble()));
        } else {
            line += ' ' + message["meter"].toString();
            if (event == "reading") {
                line += ' ' + QString::number(message["power"].toDouble());
            } else if (event == "history") {
                line += ' ' + QString::number(message["readings"].toArray().size());
            } else if (event == "link") {
                line += ' ' + message["state"].toString();
            }
        }
        lines.push_back(line.toStdString());
    }
    return lines;
}

// The scrape of the server on `port`.
QByteArray scrapeOf(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    // The server answers from this test's own event loop.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    received += socket.readAll();
    return received.sliced(received.indexOf("\r\n\r\n") + 4);
}

class WebBenchServed : public testing::Test {
protected:
    WebBenchServed() {
        server.addMeter(
            com1, [this] { return helloOf(com1); }, "#ff0000");
        server.addMeter(
            com3, [this] { return helloOf(com3); }, "#0000ff");
        server.listen(WebAddress{QHostAddress(QHostAddress::LocalHost), 0}, std::nullopt);
    }

    std::int64_t now() const { return clock.wallTimeMs(); }

    QByteArray metrics() { return scrapeOf(server.port()); }

    FakeClock clock;
    ReportingMeter com1{"COM1"};
    ReportingMeter com3{"COM3"};
    ReportingMeter com5{"COM5"};
    WebServer server{"0.1", clock, [](const std::string&) {}};
};

TEST_F(WebBenchServed, ABrowserHearsEveryMeterByNameAndTheRatio) {
    server.bench().setRatio(RatioMeters{1, 0});
    com1.read(10.0, now());
    com3.read(5.0, now());
    BenchBrowser browser(server.port());
    EXPECT_EQ(summary(browser.next(6)), (std::vector<std::string>{
                                            "bench COM1,COM3 #ff0000,#0000ff ratio COM3/COM1",
                                            "hello COM1",
                                            "history COM1 1",
                                            "hello COM3",
                                            "history COM3 1",
                                            "ratio COM3/COM1 50",
                                        }));
    EXPECT_EQ(browser.messages[1]["port"], "COM1") << "the hello is the meter's own, named";

    com3.read(2.5, now());
    com1.lose();
    com1.tell(LinkEvent{MeterLinkState::Answering});
    com1.read(5.0, now());
    EXPECT_EQ(summary(browser.next(8)), (std::vector<std::string>{
                                            "reading COM3 2.5",
                                            "ratio COM3/COM1 25",
                                            "link COM1 lost",
                                            "ratio COM3/COM1 n/a",
                                            "link COM1 answering",
                                            "ratio COM3/COM1 n/a",
                                            "reading COM1 5",
                                            "ratio COM3/COM1 50",
                                        }));
}

TEST_F(WebBenchServed, ChangesOfTheBenchReachAnOpenFeed) {
    BenchBrowser browser(server.port());
    EXPECT_EQ(summary(browser.next(3)),
              (std::vector<std::string>{"bench COM1,COM3 #ff0000,#0000ff ratio none", "hello COM1",
                                        "hello COM3"}));
    server.bench().setRatio(RatioMeters{1, 0});
    EXPECT_EQ(summary(browser.next(2)),
              (std::vector<std::string>{"bench COM1,COM3 #ff0000,#0000ff ratio COM3/COM1",
                                        "ratio COM3/COM1 n/a"}));

    // Taking off a meter of the ratio gives the ratio up; the other meter moves up.
    server.bench().removeMeter(0);
    EXPECT_EQ(summary(browser.next(1)),
              (std::vector<std::string>{"bench COM3 #0000ff ratio none"}));
    com1.read(1.0, now());
    com3.read(3.0, now());
    EXPECT_EQ(summary(browser.next(1)), (std::vector<std::string>{"reading COM3 3"}))
        << "a meter taken off is heard no more";

    server.addMeter(
        com5, [&] { return helloOf(com5); }, "#ff0000");
    com5.read(8.0, now());
    EXPECT_EQ(summary(browser.next(3)),
              (std::vector<std::string>{"bench COM3,COM5 #0000ff,#ff0000 ratio none", "hello COM5",
                                        "reading COM5 8"}));
    // The meter's own feed follows the bench's order.
    QWebSocket second;
    QStringList heard;
    QObject::connect(&second, &QWebSocket::textMessageReceived,
                     [&](const QString& text) { heard << text; });
    second.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/feed/2").arg(server.port())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 5000));
    EXPECT_TRUE(heard.front().contains("\"port\":\"COM5\"")) << heard.front().toStdString();
    EXPECT_FALSE(heard.front().contains("\"meter\"")) << "a meter's own feed is as it always was";
}

// Prometheus's own check of a scrape, where Debian's prometheus is installed.
void checkedByPromtool(const QByteArray& scrape) {
    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    if (promtool.isEmpty()) {
        return;
    }
    QProcess check;
    check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(check.waitForStarted());
    check.write(scrape);
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished());
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString() << scrape.toStdString();
}

TEST_F(WebBenchServed, AScrapeHasASeriesPerMeterAndTheRatio) {
    const QByteArray kRatioHead = "# TYPE laserpower_ratio_percent gauge\n";
    const struct {
        const char* what;
        std::function<void()> step;
        std::vector<QByteArray> present;
        std::vector<QByteArray> absent;
    } steps[] = {
        {"no ratio chosen",
         [&] {
             com1.read(200.0, now());
             com3.read(50.0, now());
         },
         {"laserpower_power_watts{port=\"COM1\",device=\"/dev/ttyUSB0\",identity=\"\"} 0.2\n",
          "laserpower_power_watts{port=\"COM3\",device=\"/dev/ttyUSB0\",identity=\"\"} 0.05\n",
          "laserpower_link_up{port=\"COM1\"} 1\n", "laserpower_link_up{port=\"COM3\"} 1\n"},
         {kRatioHead}},
        {"a ratio chosen",
         [&] {
             server.bench().setRatio(RatioMeters{1, 0});
         },
         {kRatioHead, "laserpower_ratio_percent{ratio=\"COM3/COM1\"} 25\n"},
         {}},
        {"a meter of it lost",
         [&] { com1.lose(); },
         {kRatioHead, "laserpower_link_up{port=\"COM1\"} 0\n"},
         {"laserpower_ratio_percent{"}},
        {"the ratio given up",
         [&] { server.bench().setRatio(std::nullopt); },
         {"laserpower_power_watts{port=\"COM3\""},
         {kRatioHead}},
    };
    for (const auto& each : steps) {
        each.step();
        const QByteArray scrape = metrics();
        for (const QByteArray& line : each.present) {
            EXPECT_TRUE(scrape.contains(line))
                << each.what << " lacks " << line.toStdString() << scrape.toStdString();
        }
        for (const QByteArray& line : each.absent) {
            EXPECT_FALSE(scrape.contains(line)) << each.what << " has " << line.toStdString();
        }
        checkedByPromtool(scrape);
    }
}

// Two simulated meters on a bench of meters, each read at its own pace, which the server follows
// as the bench opens them, takes one off and opens it again.
TEST(WebServerFollowingABench, ShowsEveryMeterTheBenchHasAndItsRatioAsTheBenchChanges) {
    QTemporaryDir portsDir;
    QTemporaryDir systemDir;
    std::vector<std::unique_ptr<MeterSimulator>> simulators;
    for (const auto& [number, laser] : {std::pair{1, 39.2}, std::pair{3, 19.2}}) {
        simulators.push_back(std::make_unique<MeterSimulator>(SimOptions::deterministic()));
        simulators.back()->linkAs(portsDir.path().toStdString(), number);
        // 40 mW and 20 mW with the sensor's dark power.
        simulators.back()->setLaserPower(laser);
    }
    SteadyClock clock;
    MeterBench bench(clock, PortMap::fromDirectory(portsDir.path()), "laserpower web-test",
                     systemDir.path());
    WebServer server("0.1", clock, [](const std::string&) {});
    server.follow(bench);
    server.listen(WebAddress{QHostAddress(QHostAddress::LocalHost), 0}, std::nullopt);
    BenchBrowser browser(server.port());
    // Whether a message came, from the one looked at last on, that `wanted` is.
    std::size_t seen = 0;
    const auto comes = [&](const std::string& wanted) {
        return QTest::qWaitFor(
            [&] {
                for (; seen < browser.messages.size(); ++seen) {
                    if (summary({browser.messages[seen]}).front() == wanted) {
                        return true;
                    }
                }
                return false;
            },
            10000);
    };
    EXPECT_TRUE(comes("bench   ratio none")) << "an empty bench is a bench";

    // Each on the bench before the next is opened, so that they take their places in this order.
    ASSERT_FALSE(bench.add(1));
    bench.completePendingOpenings();
    ASSERT_FALSE(bench.add(3));
    bench.completePendingOpenings();
    EXPECT_TRUE(comes("bench COM1,COM3 #ff0000,#0000ff ratio none"));
    ASSERT_TRUE(bench.setRatio(RatioMeters{1, 0}));
    EXPECT_TRUE(comes("bench COM1,COM3 #ff0000,#0000ff ratio COM3/COM1"));
    EXPECT_TRUE(comes("ratio COM3/COM1 50"));
    const QByteArray scrape = scrapeOf(server.port());
    EXPECT_TRUE(scrape.contains("laserpower_ratio_percent{ratio=\"COM3/COM1\"} 50\n"))
        << scrape.toStdString();
    for (const char* port : {"COM1", "COM3"}) {
        EXPECT_TRUE(scrape.contains("laserpower_link_up{port=\"" + QByteArray(port) + "\"} 1\n"))
            << scrape.toStdString();
    }
    checkedByPromtool(scrape);

    ASSERT_FALSE(bench.remove(0));
    EXPECT_TRUE(comes("bench COM3 #0000ff ratio none"));
    const std::size_t removedAt = seen;
    EXPECT_TRUE(comes("reading COM3 20"));
    for (std::size_t after = removedAt; after < browser.messages.size(); ++after) {
        EXPECT_NE(browser.messages[after]["meter"], "COM1") << "a meter taken off is heard no more";
    }
    // Opened again, it takes the colour it left free, at the bench's end.
    ASSERT_FALSE(bench.add(1));
    EXPECT_TRUE(comes("bench COM3,COM1 #0000ff,#ff0000 ratio none"));
    EXPECT_TRUE(comes("reading COM1 40"));
}

} // namespace
} // namespace web_bench_test

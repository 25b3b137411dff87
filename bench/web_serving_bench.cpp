// SPDX-License-Identifier: MIT
// What showing a meter on the web costs the program that holds it: the time from a reading to
// each of 50 browsers following the feed having it, the holder's time to pass a reading on to 50
// browsers against none, /metrics' answer time against a 404's, and the holder's memory while a
// browser that never reads is queued for until it is dropped.
// Usage: web_serving_bench [READINGS]   (default 300, for the times)
#include "process_figures.h"
#include "reporting_meter.h"
#include "web_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QWebSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using SteadyTime = std::chrono::steady_clock;

constexpr double kMedianFeedTargetMs = 5.0;
constexpr double kMetricsTargetMs = 2.0;
constexpr int kBrowsers = 50;

double millisecondsSince(SteadyTime::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyTime::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

template <class Condition> bool runUntil(Condition done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// One request on a connection of its own, until the server has answered and closed it.
double answerMs(quint16 port, const QByteArray& target) {
    QTcpSocket socket;
    const SteadyTime::time_point start = SteadyTime::now();
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    runUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
    return millisecondsSince(start);
}

// A browser on the feed that notes when each reading reached it.
class Browser {
public:
    explicit Browser(const QUrl& feed) {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString&) {
            ++m_messages;
            if (m_sent) {
                m_times.push_back(millisecondsSince(*m_sent));
            }
        });
        m_socket.open(feed);
    }
    void expect(const SteadyTime::time_point* sent) { m_sent = sent; }
    int messages() const { return m_messages; }
    const std::vector<double>& times() const { return m_times; }

private:
    QWebSocket m_socket;
    const SteadyTime::time_point* m_sent = nullptr;
    int m_messages = 0;
    std::vector<double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int readings = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    ReportingMeter meter;
    SteadyClock clock;
    WebServer server("bench", clock,
                     [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    server.addMeter(meter, [&meter] {
        HelloEvent hello;
        hello.port = meter.portName();
        hello.holder = meter.requesterName();
        return hello;
    });
    server.listen(WebAddress{QHostAddress(QHostAddress::LocalHost), 0}, std::nullopt);
    const QUrl feed(QStringLiteral("ws://127.0.0.1:%1/feed/1").arg(server.port()));
    std::int64_t clockMs = 1'781'429'213'412;

    // The holder's own time to pass readings on, with nobody following and with 50 browsers.
    const auto relayMs = [&] {
        const SteadyTime::time_point start = SteadyTime::now();
        for (int i = 0; i < readings; ++i) {
            meter.read(12.345, ++clockMs);
        }
        return millisecondsSince(start) / readings;
    };
    const double aloneMs = relayMs();
    std::vector<std::unique_ptr<Browser>> browsers;
    for (int i = 0; i < kBrowsers; ++i) {
        browsers.push_back(std::make_unique<Browser>(feed));
    }
    runUntil([&] { return server.feedClientCount() == std::size_t{kBrowsers}; }, 10000);
    const double followedMs = relayMs();
    runUntil(
        [&] {
            return std::all_of(browsers.begin(), browsers.end(), [&](const auto& browser) {
                return browser->messages() == readings + 1;
            });
        },
        30000);

    // From a reading to each browser having it, one reading at a time.
    SteadyTime::time_point sent;
    for (const auto& browser : browsers) {
        browser->expect(&sent);
    }
    for (int i = 0; i < readings; ++i) {
        sent = SteadyTime::now();
        meter.read(12.345, ++clockMs);
        const int due = readings + 2 + i;
        runUntil(
            [&] {
                return std::all_of(browsers.begin(), browsers.end(),
                                   [&](const auto& browser) { return browser->messages() == due; });
            },
            5000);
    }
    std::vector<double> feedTimes;
    for (const auto& browser : browsers) {
        feedTimes.insert(feedTimes.end(), browser->times().begin(), browser->times().end());
    }
    browsers.clear();
    runUntil([&] { return server.feedClientCount() == 0; }, 5000);

    std::vector<double> metrics;
    std::vector<double> notFound;
    for (int i = 0; i < readings; ++i) {
        metrics.push_back(answerMs(server.port(), "/metrics"));
        notFound.push_back(answerMs(server.port(), "/nothing"));
    }

    // A browser that completes its handshake and then reads nothing.
    const long before = residentKiB(::getpid());
    QTcpSocket stuck;
    stuck.setReadBufferSize(1);
    stuck.connectToHost(QHostAddress::LocalHost, server.port());
    stuck.write("GET /feed/1 HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                "Sec-WebSocket-Version: 13\r\n\r\n");
    runUntil([&] { return server.feedClientCount() == 1; }, 5000);
    long peak = before;
    int queued = 0;
    while (server.feedClientCount() == 1 && queued < 2'000'000) {
        for (int i = 0; i < 1000; ++i, ++queued) {
            meter.read(12.345, ++clockMs);
        }
        QCoreApplication::processEvents();
        peak = std::max(peak, residentKiB(::getpid()));
    }

    const double feedMedian = median(feedTimes);
    const double metricsMedian = median(metrics);
    std::printf("reading to each of %d browsers: median %.3f ms, worst %.3f ms (target median "
                "<= %.0f ms): %s\n",
                kBrowsers, feedMedian, *std::max_element(feedTimes.begin(), feedTimes.end()),
                kMedianFeedTargetMs, feedMedian <= kMedianFeedTargetMs ? "met" : "MISSED");
    // The meter's own pace: a reading every two ticks of 200 ms.
    constexpr double kReadingEveryMs = 400.0;
    std::printf("holder's time to pass a reading on: %.4f ms alone, %.4f ms to %d browsers "
                "(%.1f times; %.3f %% of a core more at a reading every %.0f ms, target <= 1 %%)\n",
                aloneMs, followedMs, kBrowsers, followedMs / aloneMs,
                (followedMs - aloneMs) / kReadingEveryMs * 100.0, kReadingEveryMs);
    std::printf("/metrics answered in %.3f ms (median, connection included), a 404 in %.3f ms "
                "(%.2f times; target <= %.0f ms): %s\n",
                metricsMedian, median(notFound), metricsMedian / median(notFound), kMetricsTargetMs,
                metricsMedian <= kMetricsTargetMs ? "met" : "MISSED");
    std::printf("a browser that never reads: dropped after %d readings (%s), resident memory "
                "%ld KiB before, at most %ld KiB while queued for (+%ld KiB; bound %zu KiB of "
                "queue)\n",
                queued, server.feedClientCount() == 0 ? "dropped" : "NOT DROPPED", before, peak,
                peak - before, WebMeterFeed::kClientQueueLimit / 1024);
    return 0;
}

// SPDX-License-Identifier: MIT
// What 50 browsers following the feed and Prometheus scraping once a second cost the program
// that holds the meter: `laserpower serve --http` in a process of its own against the simulated
// meter, its CPU share over the same time with no web client and then with them, side by side.
// Exits 1 when the difference passes its target, so that scripts/bench ends on it.
// Usage: web_holder_cpu_bench [SECONDS]   (default 10, for each of the two measurements)
#include "event_loop_waits.h"
#include "laserpower_process.h"
#include "meter_sim_process.h"
#include "private_state_folder.h"
#include "process_figures.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr double kExtraCpuTargetPct = 1.0;
constexpr int kBrowsers = 50;
constexpr int kScrapeEveryMs = 1000;

// `laserpower serve --http` on a port of the system's choosing, holding COM1.
class Holder {
public:
    explicit Holder(const QString& portsDir)
        : m_serve(portsDir, {QStringLiteral("serve"), QStringLiteral("--http"),
                             QStringLiteral("127.0.0.1:0")}) {
        QObject::connect(&m_serve.process(), &QProcess::readyReadStandardError,
                         [this] { m_log += m_serve.process().readAllStandardError(); });
    }

    // Waits until it holds the meter and serves the page; the page's port, or 0.
    quint16 waitUntilServing() {
        static const QRegularExpression page(
            QStringLiteral("web page on http://127.0.0.1:(\\d+)/"));
        QRegularExpressionMatch found;
        runUntil(
            [&] {
                found = page.match(QString::fromUtf8(m_log));
                return m_log.contains("serving on") && found.hasMatch();
            },
            10'000);
        return found.hasMatch() ? quint16(found.captured(1).toUInt()) : 0;
    }
    long pid() const { return long(m_serve.process().processId()); }
    const QByteArray& log() const { return m_log; }

private:
    LaserpowerProcess m_serve;
    QByteArray m_log;
};

// The holder's CPU share of one core over `seconds`, this process's event loop running.
double holderCpuPct(const Holder& holder, int seconds) {
    const double before = processCpuSeconds(holder.pid());
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    return 100.0 * (processCpuSeconds(holder.pid()) - before) / (double(wall.elapsed()) / 1000.0);
}

// Browsers following the feed, each counting what it was sent.
class Browsers {
public:
    Browsers(quint16 port, int count) {
        const QUrl feed(QStringLiteral("ws://127.0.0.1:%1/feed/1").arg(port));
        for (int i = 0; i < count; ++i) {
            auto& socket = m_sockets.emplace_back(std::make_unique<QWebSocket>());
            QObject::connect(socket.get(), &QWebSocket::textMessageReceived,
                             [this](const QString&) { ++m_messages; });
            socket->open(feed);
        }
    }
    bool allOpen() const {
        return std::all_of(m_sockets.begin(), m_sockets.end(), [](const auto& socket) {
            return socket->state() == QAbstractSocket::ConnectedState;
        });
    }
    long messages() const { return m_messages; }

private:
    std::vector<std::unique_ptr<QWebSocket>> m_sockets;
    long m_messages = 0;
};

// Prometheus: /metrics asked for on a connection of its own every second.
class Scraper {
public:
    explicit Scraper(quint16 port) : m_port(port) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { scrape(); });
        m_timer.start(kScrapeEveryMs);
    }
    int answered() const { return m_answered; }

private:
    void scrape() {
        auto* socket = new QTcpSocket(&m_context);
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
            if (socket->readAll().startsWith("HTTP/1.1 200")) {
                ++m_answered;
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->connectToHost(QHostAddress::LocalHost, m_port);
        socket->write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) +
                      "\r\n\r\n");
    }

    quint16 m_port;
    QObject m_context;
    QTimer m_timer;
    int m_answered = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int seconds = std::max(argc > 1 ? std::atoi(argv[1]) : 10, 1);
    const PrivateStateFolder stateFolder;
    QTemporaryDir portsDir;
    // Out of the holder's process, so that the holder's CPU is its own.
    const MeterSimProcess simulator(portsDir.path());
    Holder holder(portsDir.path());
    const quint16 port = holder.waitUntilServing();
    if (port == 0) {
        std::fprintf(stderr, "laserpower serve --http did not serve the meter:\n%s\n",
                     holder.log().constData());
        return 1;
    }
    // Its start is not part of the steady cost.
    runFor(2000);
    const double alone = holderCpuPct(holder, seconds);

    Browsers browsers(port, kBrowsers);
    if (!runUntil([&] { return browsers.allOpen(); }, 10'000)) {
        std::fprintf(stderr, "not all %d browsers joined the feed\n", kBrowsers);
        return 1;
    }
    const Scraper scraper(port);
    // Their joining and hellos are not part of the steady cost either.
    runFor(1000);
    const long messagesBefore = browsers.messages();
    const int scrapesBefore = scraper.answered();
    const double followed = holderCpuPct(holder, seconds);

    const double extra = followed - alone;
    std::printf("laserpower serve --http holding the simulated meter, its CPU over %d s each:\n",
                seconds);
    std::printf("  no web client:                       %.2f %% of one core\n", alone);
    std::printf("  %d feed clients, /metrics every %d s: %.2f %% of one core (%ld messages to "
                "the browsers, %d scrapes answered)\n",
                kBrowsers, kScrapeEveryMs / 1000, followed, browsers.messages() - messagesBefore,
                scraper.answered() - scrapesBefore);
    std::printf("  difference: %+.2f %% of one core (target <= %.0f %%): %s\n", extra,
                kExtraCpuTargetPct, extra <= kExtraCpuTargetPct ? "met" : "MISSED");
    return extra <= kExtraCpuTargetPct ? 0 : 1;
}

// SPDX-License-Identifier: MIT
// `laserpower serve --http`: the real program refusing to listen beyond this machine without a
// private token, Prometheus reading its scrape, and a real headless Chromium following the page
// as the simulated meter's power changes, as serve stops and as it comes back.
#include "cli_program.h"
#include "meter_simulator.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace web_serve_test {
namespace {

const QByteArray kToken = "0123456789abcdef0123456789abcdef-secret";

// What the meter reads with the laser given: the simulated sensor adds its dark power.
double readingOf(double laserPower) {
    return laserPower + SimOptions::deterministic().darkPower;
}

// `laserpower serve --http` left running, its web address read from its log.
class WebServe {
public:
    WebServe(const CliProgram& program, const QString& http, const QStringList& more = {}) {
        m_process =
            program.start(QStringList{QStringLiteral("serve"), QStringLiteral("--port"),
                                      QStringLiteral("COM1"), QStringLiteral("--http"), http} +
                          more);
        m_process->setReadChannel(QProcess::StandardError);
        static const QRegularExpression kWebPage(
            QStringLiteral("web page on http://[^:]+:(\\d+)/"));
        QElapsedTimer timer;
        timer.start();
        while (m_port == 0 && timer.elapsed() < 10000) {
            if (!m_process->canReadLine() && !m_process->waitForReadyRead(200)) {
                continue;
            }
            const QString line = QString::fromUtf8(m_process->readLine());
            m_log += line;
            if (const QRegularExpressionMatch match = kWebPage.match(line); match.hasMatch()) {
                m_port = static_cast<quint16>(match.captured(1).toUInt());
            }
        }
        EXPECT_NE(m_port, 0) << "serve named no web page: " << m_log.toStdString();
    }
    ~WebServe() { stop(); }
    WebServe(const WebServe&) = delete;
    WebServe& operator=(const WebServe&) = delete;

    quint16 port() const { return m_port; }
    QByteArray get(const QByteArray& target) const {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray received;
        while (socket.state() != QAbstractSocket::UnconnectedState &&
               socket.waitForReadyRead(5000)) {
            received += socket.readAll();
        }
        return received + socket.readAll();
    }
    void stop() {
        if (m_process->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process->processId()), SIGTERM);
            if (!m_process->waitForFinished(5000)) {
                m_process->kill();
                m_process->waitForFinished();
            }
        }
    }

private:
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_log;
};

TEST(CliWebServe, RefusesToListenBeyondThisMachineWithoutAPrivateToken) {
    CliProgram program;
    const QString token = program.file(QStringLiteral("token"));
    const auto writeToken = [&](const QByteArray& content, mode_t mode) {
        QFile file(token);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        ::chmod(QFile::encodeName(token).constData(), mode);
    };
    const struct {
        QByteArray content;
        mode_t mode;
        QStringList arguments;
        const char* why;
    } cases[] = {
        {kToken, 0600, {QStringLiteral("--http"), QStringLiteral("0.0.0.0:0")}, "--http-token"},
        {kToken, 0600, {QStringLiteral("--http"), QStringLiteral("[::]:0")}, "--http-token"},
        {kToken, 0600, {QStringLiteral("--http-token"), token}, "goes with --http"},
        {kToken, 0600, {QStringLiteral("--http"), QStringLiteral("localhost:8080")}, "numeric"},
        {kToken,
         0644,
         {QStringLiteral("--http"), QStringLiteral("0.0.0.0:0"), QStringLiteral("--http-token"),
          token},
         "chmod 600"},
        {kToken.left(20),
         0600,
         {QStringLiteral("--http"), QStringLiteral("0.0.0.0:0"), QStringLiteral("--http-token"),
          token},
         "shorter than 32"},
        {kToken,
         0600,
         {QStringLiteral("--http"), QStringLiteral("0.0.0.0:0"), QStringLiteral("--http-token"),
          program.file(QStringLiteral("missing"))},
         "missing: No such file or directory"},
        // A FIFO no one writes to, which a blocking open() would wait on for ever.
        {kToken,
         0600,
         {QStringLiteral("--http"), QStringLiteral("0.0.0.0:0"), QStringLiteral("--http-token"),
          program.file(QStringLiteral("fifo"))},
         "is not a regular file"},
    };
    ASSERT_EQ(::mkfifo(QFile::encodeName(program.file(QStringLiteral("fifo"))).constData(), 0600),
              0);
    for (const auto& each : cases) {
        writeToken(each.content, each.mode);
        const CliResult result = program.run(QStringList{QStringLiteral("serve")} + each.arguments);
        EXPECT_EQ(result.exitCode, 2) << each.why << ": " << text(result.err);
        EXPECT_TRUE(result.err.contains(each.why)) << text(result.err);
        EXPECT_FALSE(result.err.contains(kToken.left(16))) << text(result.err);
    }
}

class CliWebServed : public testing::Test {
protected:
    CliWebServed() {
        meter.linkAs(program.portsDir().toStdString(), 1);
        meter.setLaserPower(0.37);
        serve = std::make_unique<WebServe>(program, QStringLiteral("127.0.0.1:0"));
    }

    CliProgram program;
    MeterSimulator meter{SimOptions::deterministic()};
    std::unique_ptr<WebServe> serve;
};

TEST_F(CliWebServed, PrometheusReadsTheScrape) {
    QByteArray metrics;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            metrics = serve->get("/metrics");
            return metrics.contains("laserpower_power_watts{port=\"COM1\"");
        },
        10000))
        << text(metrics);
    EXPECT_TRUE(metrics.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(metrics.contains("\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\n"));
    static const QRegularExpression kPower(QStringLiteral(
        "laserpower_power_watts\\{port=\"COM1\",device=\"[^\"]+\",identity=\"[^\"]*\"\\} "
        "([0-9.e-]+)\n"));
    const QRegularExpressionMatch power = kPower.match(QString::fromUtf8(metrics));
    ASSERT_TRUE(power.hasMatch()) << text(metrics);
    EXPECT_NEAR(power.captured(1).toDouble(), readingOf(0.37) / 1000, 1e-9)
        << "the meter reads in mW";
    EXPECT_TRUE(metrics.contains("laserpower_link_up{port=\"COM1\"} 1\n"));

    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    if (promtool.isEmpty()) {
        GTEST_SKIP() << "promtool is not installed (Debian package prometheus): the scrape is not "
                        "checked by Prometheus itself";
    }
    QProcess check;
    check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(check.waitForStarted());
    check.write(metrics.sliced(metrics.indexOf("\r\n\r\n") + 4));
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished());
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

// A headless Chromium driven over its DevTools protocol.
class HeadlessChromium {
public:
    explicit HeadlessChromium(const QString& executable) {
        // Chromium's helpers in a process group of their own, so that all of them end with it, and
        // its settings, cache and temporary files in its profile, which goes with the test.
        m_process.setChildProcessModifier([] { ::setsid(); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"TMPDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            environment.insert(QString::fromLatin1(folder), m_profile.path());
        }
        m_process.setProcessEnvironment(environment);
        m_process.start(executable,
                        {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                         QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                         QStringLiteral("--remote-debugging-port=0"),
                         QStringLiteral("--user-data-dir=") + m_profile.path(),
                         QStringLiteral("about:blank")});
        EXPECT_TRUE(m_process.waitForStarted(5000));
        const QString portFile = m_profile.filePath(QStringLiteral("DevToolsActivePort"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile(portFile).size() > 0; }, 20000));
        QFile file(portFile);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const quint16 port = static_cast<quint16>(file.readLine().trimmed().toUInt());
        QObject::connect(
            &m_devTools, &QWebSocket::textMessageReceived, [this](const QString& message) {
                const QJsonObject answer = QJsonDocument::fromJson(message.toUtf8()).object();
                if (answer.contains(QLatin1String("id"))) {
                    m_answers[answer[QLatin1String("id")].toInt()] = answer;
                }
            });
        const QString url = pageDebuggerUrl(port);
        m_devTools.open(QUrl(url));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return m_devTools.state() == QAbstractSocket::ConnectedState; }, 10000))
            << url.toStdString() << ": " << m_devTools.errorString().toStdString();
    }
    ~HeadlessChromium() {
        m_devTools.abort();
        const auto group = static_cast<pid_t>(m_process.processId());
        if (group <= 0) {
            return;
        }
        ::kill(-group, SIGKILL);
        m_process.waitForFinished();
        // The helpers are not this program's children: the profile is removed once none is left
        // writing to it.
        if (!QTest::qWaitFor([group] { return ::kill(-group, 0) != 0; }, 5000)) {
            ADD_FAILURE() << "Chromium's helper processes outlived it";
        }
    }
    HeadlessChromium(const HeadlessChromium&) = delete;
    HeadlessChromium& operator=(const HeadlessChromium&) = delete;

    void navigate(const QString& url) {
        call(QStringLiteral("Page.navigate"), QJsonObject{{QStringLiteral("url"), url}});
    }
    // The value of the JavaScript expression in the page shown.
    QJsonValue evaluate(const QString& expression) {
        const QJsonObject answer = call(QStringLiteral("Runtime.evaluate"),
                                        QJsonObject{{QStringLiteral("expression"), expression}});
        return answer[QLatin1String("result")][QLatin1String("result")][QLatin1String("value")];
    }
    // The text of the element with the id, empty while there is none.
    QString textOf(const QString& id) {
        return evaluate(QStringLiteral("(document.getElementById('%1') || {}).textContent || ''")
                            .arg(id))
            .toString();
    }
    // Whether the page comes to show the power as the first meter's.
    bool showsPower(double power) {
        return QTest::qWaitFor(
            [&] { return std::abs(textOf(QStringLiteral("power-1")).toDouble() - power) < 1e-6; },
            10000);
    }

private:
    QString pageDebuggerUrl(quint16 port) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Chromium names the page's address after the Host it was asked with.
        socket.write("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                     "\r\nConnection: close\r\n\r\n");
        // Read until the whole list has come: Chromium may keep the connection open.
        QByteArray received;
        const auto whole = [&received] {
            const qsizetype headEnd = received.indexOf("\r\n\r\n");
            static const QRegularExpression kLength(
                QStringLiteral("\r\nContent-Length: *(\\d+)\r\n"),
                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch length =
                kLength.match(QString::fromLatin1(received.left(headEnd + 2)));
            return headEnd >= 0 && length.hasMatch() &&
                   received.size() - headEnd - 4 >= length.captured(1).toLongLong();
        };
        while (!whole() && socket.waitForReadyRead(5000)) {
            received += socket.readAll();
        }
        const QJsonArray targets =
            QJsonDocument::fromJson(received.sliced(received.indexOf("\r\n\r\n") + 4)).array();
        for (const QJsonValue target : targets) {
            if (target[QLatin1String("type")].toString() == QLatin1String("page")) {
                return target[QLatin1String("webSocketDebuggerUrl")].toString();
            }
        }
        ADD_FAILURE() << "Chromium lists no page: " << received.toStdString();
        return {};
    }

    QJsonObject call(const QString& method, const QJsonObject& params) {
        const int id = ++m_lastId;
        m_devTools.sendTextMessage(
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                                        {QStringLiteral("method"), method},
                                                        {QStringLiteral("params"), params}})
                                  .toJson(QJsonDocument::Compact)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_answers.contains(id); }, 10000))
            << method.toStdString();
        return m_answers.take(id);
    }

    QTemporaryDir m_profile;
    QProcess m_process;
    QWebSocket m_devTools;
    QHash<int, QJsonObject> m_answers;
    int m_lastId = 0;
};

TEST_F(CliWebServed, APageInChromiumFollowsTheMeterAndComesBackAfterServeRestarts) {
    const QString executable = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (executable.isEmpty()) {
        GTEST_SKIP() << "chromium is not installed (Debian package chromium): the page is not "
                        "tried in a browser";
    }
    HeadlessChromium browser(executable);
    const quint16 port = serve->port();
    browser.navigate(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    ASSERT_TRUE(browser.showsPower(readingOf(0.37)))
        << browser.textOf(QStringLiteral("power-1")).toStdString();
    meter.setLaserPower(0.52);
    EXPECT_TRUE(browser.showsPower(readingOf(0.52)))
        << browser.textOf(QStringLiteral("power-1")).toStdString();

    serve->stop();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return browser.textOf(QStringLiteral("feed-1")) == QStringLiteral("reconnecting…"); },
        10000))
        << browser.textOf(QStringLiteral("feed-1")).toStdString();

    meter.setLaserPower(0.61);
    serve = std::make_unique<WebServe>(program, QStringLiteral("127.0.0.1:%1").arg(port));
    EXPECT_TRUE(browser.showsPower(readingOf(0.61)))
        << browser.textOf(QStringLiteral("power-1")).toStdString();
    EXPECT_EQ(browser.textOf(QStringLiteral("feed-1")), QString());
}

// The token's link in a page of another site (a chat, a wiki): the browser sends no SameSite=Strict
// cookie on a navigation another site began, redirects included.
TEST(CliWebServe, ATokenLinkFollowedFromAnotherSitesPageOpensThePage) {
    const QString executable = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (executable.isEmpty()) {
        GTEST_SKIP() << "chromium is not installed (Debian package chromium): the link is not "
                        "tried in a browser";
    }
    CliProgram program;
    MeterSimulator meter{SimOptions::deterministic()};
    meter.linkAs(program.portsDir().toStdString(), 1);
    meter.setLaserPower(0.37);
    const QString token = program.file(QStringLiteral("token"));
    QFile file(token);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kToken);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(token).constData(), 0600), 0);
    WebServe serve(program, QStringLiteral("127.0.0.1:0"), {QStringLiteral("--http-token"), token});

    HeadlessChromium browser(executable);
    browser.navigate(
        QStringLiteral("data:text/html,<a id=link href='http://127.0.0.1:%1/?token=%2'>meter</a>")
            .arg(serve.port())
            .arg(QString::fromLatin1(kToken)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return browser.textOf(QStringLiteral("link")) == QStringLiteral("meter"); }, 10000));
    browser.evaluate(QStringLiteral("document.getElementById('link').click()"));
    EXPECT_TRUE(browser.showsPower(readingOf(0.37)))
        << browser.evaluate(QStringLiteral("document.body.innerText")).toString().toStdString();
}

} // namespace
} // namespace web_serve_test

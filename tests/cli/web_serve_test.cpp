// SPDX-License-Identifier: MIT
// `laserpower serve --http`: the real program refusing to listen beyond this machine without a
// private token, Prometheus reading its scrape, and a real headless Chromium following the page
// as the simulated meter's power changes, as serve stops and as it comes back.
#include "cli_program.h"
#include "headless_chromium.h"
#include "meter_simulator.h"
#include "readouts.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace web_serve_test {
namespace {

// Starts `laserpower serve --http` as a process and looks at it from outside: by exit code and
// errors where it must refuse, by plain requests to /metrics, and by a page in headless Chromium.
// WebServe carries the running cases: it starts serve, learns the port from the log, fetches with
// get() and ends the process. Simulated meters are linked into the program's ports folder before
// serve starts. Readings and page updates arrive in their own time, so the tests poll for them
// instead of looking once. Without promtool or Chromium, the checks that need them are left out.
const QByteArray kToken = "0123456789abcdef0123456789abcdef-secret";

// What the meter reads with the laser given: the simulated sensor adds its dark power.
double readingOf(double laserPower) {
    // The figures in the tests rest on a dark power of 0.8 mW: 0.37 is read as 1.17, and 39.2 as
    // 40.
    return laserPower + SimOptions::deterministic().darkPower;
}

// `laserpower serve --http` left running, its web address read from its log.
class WebServe {
public:
    // An address that ends in port 0 lets the system pick a free port, so the log is where the
    // real one is learned. The constructor returns once that line has come or about 10 s have
    // passed. `more` follows the fixed arguments, so a further --port adds a meter after COM1.
    WebServe(const CliProgram& program, const QString& http, const QStringList& more = {}) {
        m_process =
            program.start(QStringList{QStringLiteral("serve"), QStringLiteral("--port"),
                                      QStringLiteral("COM1"), QStringLiteral("--http"), http} +
                          more);
        // canReadLine(), waitForReadyRead() and readLine() work on the current channel, which is
        // standard output unless set, while the log comes on standard error.
        m_process->setReadChannel(QProcess::StandardError);
        // Takes both forms of the line, one address or every address, and captures the port alone.
        // The address ends at its first colon, so an IPv4 address fits and a bracketed IPv6 one
        // does not.
        static const QRegularExpression kWebPage(
            QStringLiteral("web page on (?:http://[^:]+:|every address, port )(\\d+)"));
        QElapsedTimer timer;
        timer.start();
        while (m_port == 0 && timer.elapsed() < 10000) {
            // Lines already buffered are taken first; a wait looks for new data only and could sit
            // out its 200 ms beside a finished line.
            if (!m_process->canReadLine() && !m_process->waitForReadyRead(200)) {
                continue;
            }
            const QString line = QString::fromUtf8(m_process->readLine());
            m_log += line;
            if (const QRegularExpressionMatch match = kWebPage.match(line); match.hasMatch()) {
                m_port = static_cast<quint16>(match.captured(1).toUInt());
                m_webPageLine = line.trimmed();
            }
        }
        // A constructor cannot use ASSERT_, which returns out of its function, so the failure is
        // noted and the test goes on with port 0.
        EXPECT_NE(m_port, 0) << "serve named no web page: " << m_log.toStdString();
    }
    ~WebServe() { stop(); }
    WebServe(const WebServe&) = delete;
    WebServe& operator=(const WebServe&) = delete;

    quint16 port() const { return m_port; }
    // The log's line that says where the page is.
    const QString& webPageLine() const { return m_webPageLine; }
    // Makes one connection per request; the request waits in the socket's buffer until the
    // connection stands. The answer, headers and body together, ends when the server closes the
    // connection or 5 s pass without data. A refused connection gives an empty array.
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
    // Asks with SIGTERM and forces the end only after 5 s, so on return the process is gone. A
    // second call does nothing, which lets a test stop serve before the destructor does.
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
    QString m_webPageLine;
};

TEST(CliWebServe, RefusesToListenBeyondThisMachineWithoutAPrivateToken) {
    CliProgram program;
    const QString token = program.file(QStringLiteral("token"));
    // The same file is rewritten for each case, and rewriting keeps its old mode, so the mode is
    // set every time: the 0644 of one case must not reach the next.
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
        // No meter is linked in this test, so the refusal has to come from the arguments and the
        // token file alone.
        const CliResult result = program.run(QStringList{QStringLiteral("serve")} + each.arguments);
        EXPECT_EQ(result.exitCode, 2) << each.why << ": " << text(result.err);
        EXPECT_TRUE(result.err.contains(each.why)) << text(result.err);
        // The first 16 characters also begin the 20-character token of the short case, so this one
        // check covers both tokens.
        EXPECT_FALSE(result.err.contains(kToken.left(16))) << text(result.err);
    }
}

// Prometheus's own check of a scrape, where Debian's prometheus is installed.
void checkedByPromtool(const QByteArray& answer) {
    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    if (promtool.isEmpty()) {
        std::fprintf(stderr, "promtool is not installed (Debian package prometheus): the scrape is "
                             "not checked by Prometheus itself\n");
        return;
    }
    QProcess check;
    check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(check.waitForStarted());
    // promtool takes the metrics alone, so the HTTP headers are cut off: the body starts 4
    // characters after the beginning of the "\r\n\r\n" that ends them.
    check.write(answer.sliced(answer.indexOf("\r\n\r\n") + 4));
    // promtool reads to the end of its input, and with the channel left open it would not finish.
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished());
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

// Served on every address, the log names the addresses a browser opens, never 0.0.0.0.
TEST(CliWebServe, OnEveryAddressSaysWhereToOpenThePage) {
    CliProgram program;
    MeterSimulator meter{SimOptions::deterministic()};
    meter.linkAs(program.portsDir().toStdString(), 1);
    const QString token = program.file(QStringLiteral("token"));
    QFile file(token);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kToken);
    file.close();
    // A token file that others can read is refused, as the 0644 case above shows, so serve might
    // not start without this.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    const WebServe serve(program, QStringLiteral("0.0.0.0:0"),
                         {QStringLiteral("--http-token"), token});
    const QString port = QString::number(serve.port());
    const QString line = serve.webPageLine();
    // The colon closes the number off: without it, port 4100 would also be found in 41000. The
    // slash does the same for the address below.
    EXPECT_TRUE(line.contains(QStringLiteral("web page on every address, port ") + port + ':'))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(" http://127.0.0.1:") + port + '/'))
        << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("0.0.0.0"))) << line.toStdString();
}

class CliWebServed : public testing::Test {
protected:
    CliWebServed() {
        meter.linkAs(program.portsDir().toStdString(), 1);
        meter.setLaserPower(0.37);
        serve = std::make_unique<WebServe>(program, QStringLiteral("127.0.0.1:0"));
    }

    // Members are destroyed from the last to the first, so serve ends while its meter and ports
    // folder still exist. It has to stay below both.
    CliProgram program;
    MeterSimulator meter{SimOptions::deterministic()};
    std::unique_ptr<WebServe> serve;
};

// The power in watts with the digits the meter gave, and no power while the meter gives none.
TEST_F(CliWebServed, PrometheusReadsTheScrape) {
    // 218.51 mW, which a division by 1000 makes 0.21850999999999998 W.
    meter.setLaserPower(217.71);
    QByteArray metrics;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Serve may already have read the fixture's 0.37 mW, which shows as 1.17 mW or 0.00117
            // W. The wait passes over such scrapes until the new power is there.
            metrics = serve->get("/metrics");
            return metrics.contains("laserpower_power_watts{port=\"COM1\"") &&
                   !metrics.contains("} 0.00117\n");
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
    // Compared as text, since the digits themselves matter: a comparison of numbers with a
    // tolerance would let 0.21850999999999998 pass.
    EXPECT_EQ(power.captured(1), QStringLiteral("0.21851")) << "the meter reads 218.51 mW";
    EXPECT_TRUE(metrics.contains("laserpower_link_up{port=\"COM1\"} 1\n"));
    checkedByPromtool(metrics);

    meter.setFault(SimFault::Silent);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            metrics = serve->get("/metrics");
            return metrics.contains("laserpower_link_up{port=\"COM1\"} 0\n");
        },
        10000))
        << text(metrics);
    // The link's sample stays and falls to 0, but the power's sample has to vanish: an old value
    // repeated would look like a fresh reading.
    EXPECT_FALSE(metrics.contains("laserpower_power_watts{")) << text(metrics);
    EXPECT_TRUE(metrics.contains("laserpower_last_reading_timestamp_seconds{port=\"COM1\"} "))
        << "when the last reading was taken is still known";
    checkedByPromtool(metrics);
}

// Whether the page comes to show the power as the first meter's.
bool showsPower(HeadlessChromium& browser, double power) {
    // The tolerance takes up the rounding in readingOf()'s sum against the page's decimal text. An
    // empty text counts as 0, so the wait goes on while the page has no number.
    return QTest::qWaitFor(
        [&] {
            return std::abs(browser.textOf(QStringLiteral("power-1")).toDouble() - power) < 1e-6;
        },
        10000);
}

TEST_F(CliWebServed, APageInChromiumFollowsTheMeterAndComesBackAfterServeRestarts) {
    const QString executable = HeadlessChromium::executable();
    if (executable.isEmpty()) {
        GTEST_SKIP() << "chromium is not installed (Debian package chromium): the page is not "
                        "tried in a browser";
    }
    HeadlessChromium browser(executable);
    // Kept because the restarted serve must listen where the open page looks for it.
    const quint16 port = serve->port();
    browser.navigate(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    ASSERT_TRUE(showsPower(browser, readingOf(0.37)))
        << browser.textOf(QStringLiteral("power-1")).toStdString();
    meter.setLaserPower(0.52);
    EXPECT_TRUE(showsPower(browser, readingOf(0.52)))
        << browser.textOf(QStringLiteral("power-1")).toStdString();

    serve->stop();
    EXPECT_EQ(browser.waitForText(QStringLiteral("feed-1"), QStringLiteral("reconnecting…")),
              QStringLiteral("reconnecting…"));
    EXPECT_EQ(browser.textOf(QStringLiteral("link-1")), QString())
        << "whether the meter answers is not known while serve is away";

    // Changed while serve is away, so 1.41 on the page must come from the new process; the power
    // shown before was 1.32.
    meter.setLaserPower(0.61);
    // The new WebServe is built before the assignment destroys the old one. The stop() above is
    // therefore needed, or two processes would want the same port.
    serve = std::make_unique<WebServe>(program, QStringLiteral("127.0.0.1:%1").arg(port));
    EXPECT_TRUE(showsPower(browser, readingOf(0.61)))
        << browser.textOf(QStringLiteral("power-1")).toStdString();
    EXPECT_EQ(browser.textOf(QStringLiteral("feed-1")), QString());
}

// A bench of two meters and their ratio, as Prometheus scrapes it and as a page in Chromium shows
// it: a card for each meter and the ratio's readout as the window writes it.
TEST(CliWebServe, ServesABenchOfTwoMetersAndTheirRatio) {
    CliProgram program;
    MeterSimulator com1{SimOptions::deterministic()};
    MeterSimulator com3{SimOptions::deterministic()};
    com1.linkAs(program.portsDir().toStdString(), 1);
    com3.linkAs(program.portsDir().toStdString(), 3);
    com1.setLaserPower(39.2);
    com3.setLaserPower(19.2);
    const WebServe serve(program, QStringLiteral("127.0.0.1:0"),
                         {QStringLiteral("--port"), QStringLiteral("COM3"),
                          QStringLiteral("--ratio"), QStringLiteral("COM3/COM1")});
    // 20 mW over 40 mW, once both meters have read.
    const QByteArray ratioSample = "laserpower_ratio_percent{ratio=\"COM3/COM1\"} 50\n";
    QByteArray metrics;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            metrics = serve.get("/metrics");
            return metrics.contains(ratioSample);
        },
        10000))
        << text(metrics);
    for (const QByteArray& series : {QByteArray("laserpower_power_watts{port=\"COM1\""),
                                     QByteArray("laserpower_power_watts{port=\"COM3\""),
                                     QByteArray("laserpower_link_up{port=\"COM1\"} 1\n"),
                                     QByteArray("laserpower_link_up{port=\"COM3\"} 1\n")}) {
        EXPECT_TRUE(metrics.contains(series)) << series.toStdString() << " in " << text(metrics);
    }
    checkedByPromtool(metrics);

    // Asked only after the scrape's checks, so those still run on a machine without Chromium.
    const QString executable = HeadlessChromium::executable();
    if (executable.isEmpty()) {
        GTEST_SKIP() << "chromium is not installed (Debian package chromium): the page is not "
                        "tried in a browser";
    }
    HeadlessChromium browser(executable);
    browser.navigate(QStringLiteral("http://127.0.0.1:%1/").arg(serve.port()));
    EXPECT_EQ(browser.waitForText(QStringLiteral("power-1"), QStringLiteral("40")),
              QStringLiteral("40"));
    EXPECT_EQ(browser.waitForText(QStringLiteral("power-2"), QStringLiteral("20")),
              QStringLiteral("20"));
    // Takes the ratio as a fraction, 0.5, where the scrape gives 50 percent.
    const QString readout = ratioReadoutText(QStringLiteral("COM3/COM1"), 0.5);
    QString shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The page keeps name and value in two elements; joined with a space before each, they
            // must equal the window's single string.
            shown = ' ' + browser.textOf(QStringLiteral("ratio-name")) + ' ' +
                    browser.textOf(QStringLiteral("ratio"));
            return shown == readout;
        },
        10000))
        << shown.toStdString() << " is not the window's " << readout.toStdString();
}

// The token's link in a page of another site (a chat, a wiki): the browser sends no SameSite=Strict
// cookie on a navigation another site began, redirects included.
TEST(CliWebServe, ATokenLinkFollowedFromAnotherSitesPageOpensThePage) {
    const QString executable = HeadlessChromium::executable();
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
    // The click makes the page itself begin the navigation; opening the address with navigate()
    // would not come from another site's page and would leave the case untried.
    browser.evaluate(QStringLiteral("document.getElementById('link').click()"));
    EXPECT_TRUE(showsPower(browser, readingOf(0.37)))
        << browser.evaluate(QStringLiteral("document.body.innerText")).toString().toStdString();
}

} // namespace
} // namespace web_serve_test

// SPDX-License-Identifier: MIT
// A real headless Chromium driven over its DevTools protocol, for the tests that try the web page
// as a browser shows it: it keeps its feed open, so it never ends loading for --dump-dom.
#pragma once

#include "qt_printers.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

class HeadlessChromium {
public:
    // Where Debian's chromium is; empty when it is not installed.
    static QString executable() {
        return QStandardPaths::findExecutable(QStringLiteral("chromium"));
    }

    explicit HeadlessChromium(const QString& executable = HeadlessChromium::executable()) {
        // Chromium's helpers in a process group of their own, so that all of them end with it, and
        // its settings, cache and temporary files in its profile, which goes with the test.
        m_process.setChildProcessModifier([] { ::setsid(); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"TMPDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            environment.insert(QString::fromLatin1(folder), m_profile.path());
        }
        m_process.setProcessEnvironment(environment);
        m_process.start(
            executable,
            {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
             QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
             QStringLiteral("--hide-scrollbars"), QStringLiteral("--remote-debugging-port=0"),
             QStringLiteral("--user-data-dir=") + m_profile.path(), QStringLiteral("about:blank")});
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
    // The page laid out as on a screen `width` CSS pixels wide; `phone` as a phone shows it.
    void setViewport(int width, int height, double pixelRatio, bool phone) {
        call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
             QJsonObject{{QStringLiteral("width"), width},
                         {QStringLiteral("height"), height},
                         {QStringLiteral("deviceScaleFactor"), pixelRatio},
                         {QStringLiteral("mobile"), phone}});
    }
    // What the expression gives in the page, as JSON gives it.
    QJsonValue evaluate(const QString& expression) {
        const QJsonObject answer = call(QStringLiteral("Runtime.evaluate"),
                                        QJsonObject{{QStringLiteral("expression"), expression},
                                                    {QStringLiteral("returnByValue"), true}});
        return answer[QLatin1String("result")][QLatin1String("result")][QLatin1String("value")];
    }
    // The text of the element with the id, empty while there is none.
    QString textOf(const QString& id) {
        return evaluate(QStringLiteral("(document.getElementById('%1') || {}).textContent || ''")
                            .arg(id))
            .toString();
    }
    // Waits until the element with the id shows `text`, and says what it shows.
    QString waitForText(const QString& id, const QString& text) {
        QString shown;
        (void)QTest::qWaitFor(
            [&] {
                shown = textOf(id);
                return shown == text;
            },
            10000);
        return shown;
    }
    // The page as it is drawn, as PNG.
    QByteArray screenshot() {
        const QJsonObject answer = call(QStringLiteral("Page.captureScreenshot"),
                                        QJsonObject{{QStringLiteral("format"), "png"}});
        return QByteArray::fromBase64(
            answer[QLatin1String("result")][QLatin1String("data")].toString().toLatin1());
    }

private:
    QString pageDebuggerUrl(quint16 port) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Chromium names the page's address after the Host it was asked with.
        socket.write("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                     "\r\nConnection: close\r\n\r\n");
        QByteArray received;
        // Read until the whole list has come: Chromium may keep the connection open.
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

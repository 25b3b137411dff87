// SPDX-License-Identifier: MIT
// View > Web page: the window serves its meter to browsers and to Prometheus as serve --http
// does, from its own event loop; an address beyond this machine is refused without a token and
// says why, turning it off closes the listener, and the choice is served again at the next start.
#include "run_form.h"

#include "web_page_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

namespace web_page_window_test {
namespace {

using namespace std::chrono_literals;

// Everything a server on this thread answers to one request, once it has closed the connection.
QByteArray fetch(quint16 port, const QByteArray& target, const QByteArray& headers = {}) {
    // The request is written before the connection exists: QTcpSocket buffers it and sends it once
    // connected, which happens inside the wait below.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\n" + headers + "\r\n");
    // The server shares this thread, so a blocking read would keep it from ever answering.
    // qWaitFor runs the event loop between its checks, which lets client and server both make
    // progress. The end of the answer is the server's disconnection, not a length read from the
    // headers.
    QByteArray answer;
    // An answer cut short by the wait's end fails the caller's check on it.
    (void)QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    return answer + socket.readAll();
}

// Opens the web page window from its menu item on a running form and works its widgets as an
// operator would. Widgets are found by their Qt object names, so renaming one in the window breaks
// these tests.
class WebPageView : public RunForm {
protected:
    void SetUp() override {
        RunForm::SetUp();
        // The cycle is driven by its tick: the event loop the server needs must not tick it too.
        form->meterBench().setTicking(false);
        form->show();
        form->WebPage1->Click();
        // A fatal check, because the helpers below dereference the window unchecked; when it fails
        // in SetUp, googletest skips the test's body.
        ASSERT_NE(window(), nullptr);
    }

    WebPageWindow* window() const { return form->findChild<WebPageWindow*>(); }
    template <class Widget> Widget* field(const char* name) const {
        // Gives null when the name or the widget type does not match, and callers use the result
        // at once.
        return window()->findChild<Widget*>(QString::fromLatin1(name));
    }
    QCheckBox* serveBox() const { return field<QCheckBox>("serve"); }
    QString state() const { return field<QLabel>("state")->text(); }

    // Chooses where to serve, as typed; port 0 lets the system choose a free one.
    void choose(const QString& address, const QString& tokenFile = QString()) {
        // Sets all three fields, so nothing typed for an earlier choice lingers. Nothing is served
        // until the box is clicked.
        field<QLineEdit>("address")->setText(address);
        field<QSpinBox>("port")->setValue(0);
        field<QLineEdit>("tokenFile")->setText(tokenFile);
    }

    // The port the page is served on, from the address the window shows.
    quint16 servedPort() const {
        const QString shown = field<QLabel>("url")->text();
        const std::optional<QString> url = form->webPageUrl();
        // Compares the label with the form's own address, so the two cannot drift apart. It is an
        // EXPECT because googletest's fatal checks need a function returning void; with no address
        // the failure is recorded and the port is 0.
        EXPECT_TRUE(url && shown.contains(*url)) << shown.toStdString();
        return url ? quint16(QUrl(*url).port()) : 0;
    }
};

TEST_F(WebPageView, ServesTheMeterAsServeDoesWhileTheWindowRuns) {
    EXPECT_EQ(form->WebPage1->Caption(), "&Web page…");
    EXPECT_EQ(window()->windowTitle(), "Web page");
    EXPECT_FALSE(serveBox()->isChecked());
    EXPECT_EQ(field<QLineEdit>("address")->text(), "127.0.0.1") << "this machine unless told";
    EXPECT_EQ(field<QSpinBox>("port")->value(), 8080);

    choose(QStringLiteral("127.0.0.1"));
    serveBox()->click();
    ASSERT_TRUE(serveBox()->isChecked()) << state().toStdString();
    const quint16 port = servedPort();
    EXPECT_TRUE(field<QLabel>("url")->openExternalLinks()) << "the address opens in a browser";
    readAfter(400ms, 12.5);

    const QByteArray metrics = fetch(port, "/metrics");
    EXPECT_TRUE(metrics.startsWith("HTTP/1.1 200")) << metrics.toStdString();
    EXPECT_TRUE(metrics.contains("laserpower_power_watts{port=\"COM1\""));
    // 12.5 mW / 1000 = 0.0125 W. The closing brace before the number and the line end after it pin
    // the whole value, so extra digits would fail.
    EXPECT_TRUE(metrics.contains("} 0.0125\n")) << "12.5 mW in watts:\n" << metrics.toStdString();
    const QByteArray page = fetch(port, "/");
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.left(200).toStdString();
    EXPECT_TRUE(page.contains("<html")) << page.left(200).toStdString();

    // A browser's feed has the hello, then every reading the window accepts.
    QWebSocket feed;
    QStringList messages;
    // Connected before the feed opens, so the hello cannot arrive unheard.
    QObject::connect(&feed, &QWebSocket::textMessageReceived,
                     [&](const QString& message) { messages << message; });
    feed.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/feed/1").arg(port)));
    // Waiting for the hello first shows that the feed is up before the next reading is made. The
    // check is fatal because front() needs a message to be there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 5000));
    EXPECT_TRUE(messages.front().contains("\"port\":\"COM1\"")) << messages.front().toStdString();
    readAfter(400ms, 20.25);
    // Searches all messages joined, so it does not matter how many arrive or which of them carries
    // the reading.
    EXPECT_TRUE(QTest::qWaitFor([&] { return messages.join('\n').contains("20.25"); }, 5000))
        << messages.join('\n').toStdString();
    EXPECT_TRUE(dialogs.shown.empty());
}

// Alt and the underlined letter go to each field: a label's mnemonic needs a buddy, or it shows
// its "&" as it is.
TEST_F(WebPageView, EveryLabelsMnemonicGoesToItsField) {
    QStringList mnemonics;
    for (const QLabel* label : window()->findChildren<QLabel*>()) {
        // Labels set to rich text are passed over, since an "&" there may begin an HTML entity and
        // not mark a mnemonic.
        if (label->text().contains('&') && label->textFormat() != Qt::RichText) {
            mnemonics << label->text();
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
    }
    // Keeps the loop from passing on nothing: at least this label must have been found and
    // checked.
    EXPECT_TRUE(mnemonics.contains(QStringLiteral("&Token file:")))
        << mnemonics.join(' ').toStdString();
}

// On every address, the window offers this machine's addresses to open, never 0.0.0.0.
TEST_F(WebPageView, OnEveryAddressShowsTheAddressesToOpen) {
    QTemporaryDir folder;
    const QString tokenPath = folder.filePath("token");
    QFile file(tokenPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(40, 'k'));
    file.close();
    // The file is narrowed to its owner because serving beyond this machine asks for a token file
    // that only the user may read.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    choose(QStringLiteral("0.0.0.0"), tokenPath);
    serveBox()->click();
    ASSERT_TRUE(serveBox()->isChecked()) << state().toStdString();
    const QString shown = field<QLabel>("url")->text();
    // The choice asked for port 0, so the link must carry the port the system gave, taken here
    // from the form's address.
    const QString port = QString::number(QUrl(*form->webPageUrl()).port());
    EXPECT_TRUE(shown.contains(QStringLiteral("<a href=\"http://127.0.0.1:%1/\">").arg(port)))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("0.0.0.0"))) << shown.toStdString();
}

// One choice that must not be served. The reason is looked for as a part of the window's state
// text, so a case may give only the fragment that matters to it.
struct Refusal {
    const char* name;
    QString address;
    QString tokenFile;
    const char* why;
};

TEST_F(WebPageView, RefusesWhatServeWouldRefuseAndSaysWhy) {
    const Refusal refusals[] = {
        {"every network without a token", "0.0.0.0", "",
         "0.0.0.0 can be reached from other machines, so it needs a token: a token file that only "
         "you may read"},
        {"an IPv6 network without a token", "::", "", "can be reached from other machines"},
        {"a host name", "localhost", "", "\"localhost\" is not a numeric address"},
        {"a token file that is not there", "0.0.0.0", "/nonexistent/token",
         "Cannot read the token file /nonexistent/token: No such file or directory."},
    };
    // The cases share one window, and a click toggles the box. Each refusal must therefore leave
    // it unchecked, or the next case's click would turn it off instead of trying to serve.
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        choose(refusal.address, refusal.tokenFile);
        serveBox()->click();
        EXPECT_FALSE(serveBox()->isChecked());
        EXPECT_TRUE(state().contains(QString::fromUtf8(refusal.why))) << state().toStdString();
        EXPECT_FALSE(form->webPageUrl());
        EXPECT_TRUE(field<QLineEdit>("address")->isEnabled()) << "the choice can be mended";
    }
    EXPECT_TRUE(dialogs.shown.empty()) << "said in the window, not in a box";
}

TEST_F(WebPageView, TurnedOffClosesTheListener) {
    choose(QStringLiteral("127.0.0.1"));
    serveBox()->click();
    const quint16 port = servedPort();
    // Proves that the port answered while served, so the refusal below can only come from turning
    // it off.
    ASSERT_TRUE(fetch(port, "/metrics").startsWith("HTTP/1.1 200"));

    serveBox()->click();
    EXPECT_FALSE(form->webPageUrl());
    EXPECT_EQ(state(), "Not served.");
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A blocking wait will do here, unlike in fetch: the system accepts connections to a listening
    // port by itself, without the server's event loop. A listener left open would thus connect and
    // fail the test, and the error checked next tells a refusal from a timeout.
    EXPECT_FALSE(socket.waitForConnected(2000));
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST_F(WebPageView, AChosenTokenIsAskedOfEveryRequestAndNeverShown) {
    QTemporaryDir folder;
    const QString tokenPath = folder.filePath("token");
    const QByteArray token(40, 'k');
    QFile file(tokenPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file ends in a line break that the request below does not send, so the line break must
    // not count as part of the token.
    file.write(token + '\n');
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    // This machine's own address needs no token, yet a chosen one must still be asked for. The
    // token field is left empty here, so the path found in it later comes from the button.
    choose(QStringLiteral("127.0.0.1"));
    // The answer is queued before the click, which asks for the file through the dialogs and takes
    // it from there.
    dialogs.openAnswers = {tokenPath};
    field<QPushButton>("chooseToken")->click();
    EXPECT_EQ(field<QLineEdit>("tokenFile")->text(), tokenPath) << "chosen through the dialogs";
    serveBox()->click();
    const quint16 port = servedPort();
    EXPECT_FALSE(state().contains(QString::fromLatin1(token))) << state().toStdString();
    EXPECT_TRUE(state().contains("token")) << state().toStdString();
    // The same request is refused without the header and answered with it, so the token alone
    // makes the difference.
    EXPECT_TRUE(fetch(port, "/metrics").startsWith("HTTP/1.1 401"));
    EXPECT_TRUE(fetch(port, "/metrics", "Authorization: Bearer " + token + "\r\n")
                    .startsWith("HTTP/1.1 200"));
}

// Starts the window several times over one settings store, so that each start finds what the
// earlier ones left in it.
class KeptWebPage : public MeterForm {
protected:
    void startWindow() {
        form = std::make_unique<TForm1>(application, clock, PortMap::fromDirectory(portsDir.path()),
                                        &store);
        form->FormCreate(form.get());
        form->show();
        // The meter is connected last, since a page left served comes back once the meter is open.
        connect();
    }

    // Declared before the store, whose path is made from it: members are built in this order and
    // destroyed in reverse, so the folder outlasts the store.
    QTemporaryDir configHome;
    SettingsStore store{configHome.filePath("laserpower/laserpower.conf")};
};

TEST_F(KeptWebPage, IsServedAgainAtTheNextStartWhenLeftServed) {
    startWindow();
    // With port 0 each start may get another port, which is why the test reads it from the form's
    // address every time.
    const WebPageChoice choice{QStringLiteral("127.0.0.1"), 0, QString()};
    ASSERT_TRUE(form->serveWebPage(choice));
    form->close();
    form.reset();

    startWindow();
    ASSERT_TRUE(form->webPageUrl()) << "served again once the meter is open";
    EXPECT_TRUE(fetch(quint16(QUrl(*form->webPageUrl()).port()), "/metrics")
                    .contains("laserpower_link_up{port=\"COM1\""));
    // Stopping is a choice of its own: the next start must not serve, but must still know the
    // address.
    form->stopWebPage();
    form->close();
    form.reset();

    startWindow();
    EXPECT_FALSE(form->webPageUrl()) << "left off, it stays off";
    form->WebPage1->Click();
    // The kept choice still has port 0 as it was asked for, not the port the system gave while
    // serving.
    EXPECT_EQ(form->findChild<WebPageWindow*>()->choice(), choice) << "the choice is kept";
}

} // namespace
} // namespace web_page_window_test

// SPDX-License-Identifier: MIT
// The page in a real headless Chromium, in front of a meter whose reports the test makes: what a
// page opened late shows, the meter's own digits, the holder as it changes, and figures that keep
// their units beside them at a phone's width.
#include "fake_clock.h"
#include "headless_chromium.h"
#include "readouts.h"
#include "reporting_meter.h"
#include "web_server.h"

#include <gtest/gtest.h>
#include <memory>

namespace web_page_test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWatch = "laserpower watch (process 4242)";

class WebPage : public testing::Test {
protected:
    // One browser for the suite: starting Chromium costs more than what each test does with it.
    static void SetUpTestSuite() {
        if (!HeadlessChromium::executable().isEmpty()) {
            browser = new HeadlessChromium();
        }
    }
    static void TearDownTestSuite() {
        delete browser;
        browser = nullptr;
    }

    void SetUp() override {
        if (!browser) {
            GTEST_SKIP() << "chromium is not installed (Debian package chromium): the page is not "
                            "tried in a browser";
        }
        server.addMeter(meter, [this] {
            HelloEvent hello;
            hello.holder = holder;
            hello.port = meter.portName();
            hello.unit = meter.unit();
            hello.link = meter.linkState();
            return hello;
        });
        server.listen(WebAddress{QHostAddress(QHostAddress::LocalHost), 0}, std::nullopt);
        browser->setViewport(1280, 720, 1, false);
    }

    void open() { browser->navigate(QStringLiteral("http://127.0.0.1:%1/").arg(server.port())); }
    // The reading taken `ago` before the clock's present.
    void readAgo(double power, std::chrono::milliseconds ago) {
        meter.read(power, clock.wallTimeMs() - ago.count());
    }

    static inline HeadlessChromium* browser = nullptr;
    std::string holder = kWatch;
    ReportingMeter meter;
    FakeClock clock;
    WebServer server{"0.1", clock, [](const std::string&) {}};
};

TEST_F(WebPage, OpenedWhileTheMeterIsLostShowsItsLastTenMinutesInTheMetersDigits) {
    readAgo(99.5, 11min);
    readAgo(0.102, 9min);
    readAgo(51.71, 1min);
    meter.lose();
    open();
    EXPECT_EQ(browser->waitForText(QStringLiteral("power-1"), QStringLiteral("51.71")),
              QStringLiteral("51.71"));
    EXPECT_EQ(browser->textOf(QStringLiteral("link-1")), QStringLiteral(" No Connection "));
    EXPECT_EQ(browser->textOf(QStringLiteral("min-1")), QStringLiteral("0.102 mW"));
    EXPECT_EQ(browser->textOf(QStringLiteral("max-1")), QStringLiteral("51.71 mW"))
        << "the reading of 11 minutes ago is not in the last 10";
    EXPECT_EQ(browser->textOf(QStringLiteral("mean-1")), QStringLiteral("25.906 mW"))
        << "with the decimals of the window's Aver";

    // A reading that comes now joins those before it.
    meter.read(0.1, clock.wallTimeMs());
    EXPECT_EQ(browser->waitForText(QStringLiteral("min-1"), QStringLiteral("0.1 mW")),
              QStringLiteral("0.1 mW"));
    EXPECT_EQ(browser->textOf(QStringLiteral("power-1")), QStringLiteral("0.1"));
}

TEST_F(WebPage, NamesWhoHoldsTheMeterAfterATakeover) {
    open();
    const QString held = QStringLiteral("Held by ") + QString::fromLatin1(kWatch);
    EXPECT_EQ(browser->waitForText(QStringLiteral("holder-1"), held), held);
    meter.tell(HolderEvent{kWatch, ""});
    const QString here = QStringLiteral("Held by the laserpower that serves this page");
    EXPECT_EQ(browser->waitForText(QStringLiteral("holder-1"), here), here);
    meter.tell(HolderEvent{"laserpower serve (process 7)", "laserpower record (process 4300)"});
    const QString record = QStringLiteral("Held by laserpower record (process 4300)");
    EXPECT_EQ(browser->waitForText(QStringLiteral("holder-1"), record), record);
}

TEST_F(WebPage, KeepsEachFigureOnOneLineWithItsUnitAtAPhonesWidth) {
    browser->setViewport(390, 844, 3, true);
    readAgo(1999.99, 2s);
    readAgo(-0.35, 1s);
    open();
    EXPECT_EQ(browser->waitForText(QStringLiteral("max-1"), QStringLiteral("1999.99 mW")),
              QStringLiteral("1999.99 mW"));
    // Each figure's box one line high: none has its unit wrapped under its number.
    const QJsonValue lines = browser->evaluate(
        QStringLiteral("[...document.querySelectorAll('dd')].map(dd => dd.textContent + ': ' +"
                       " Math.round(dd.getBoundingClientRect().height /"
                       " parseFloat(getComputedStyle(dd).lineHeight))).join(', ')"));
    EXPECT_EQ(lines.toString().toStdString(),
              "-0.35 mW: 1, 1999.99 mW: 1, 999.82 mW: 1, 141.471 %: 1");
    EXPECT_EQ(browser->evaluate(QStringLiteral("document.documentElement.scrollWidth")).toInt(),
              390)
        << "nothing is wider than the phone";
}

// The page of a bench of meters: a card for each in its colour and one for the ratio, following the
// bench as meters are taken off and added and the ratio given up, without a reload.
class WebBenchPage : public WebPage {
protected:
    void SetUp() override {
        WebPage::SetUp();
        if (!browser) {
            return;
        }
        server.addMeter(
            com1, [this] { return helloOf(com1); }, "#0000ff");
        server.bench().setRatio(RatioMeters{0, 1});
    }
    // This fixture's meters go before the server: they leave the bench first, as a bench's do.
    void TearDown() override {
        while (server.bench().meterCount() > 0) {
            server.bench().removeMeter(0);
        }
    }
    HelloEvent helloOf(const Meter& meter) const {
        HelloEvent hello;
        hello.port = meter.portName();
        hello.unit = meter.unit();
        hello.link = meter.linkState();
        return hello;
    }
    // The colour the card's title is drawn in.
    QString titleColour(int number) {
        return browser
            ->evaluate(QStringLiteral("getComputedStyle(document.getElementById('power-%1')"
                                      ".closest('section').querySelector('h2')).color")
                           .arg(number))
            .toString();
    }

    ReportingMeter com1{"COM1"};
    ReportingMeter com5{"COM5"};
};

TEST_F(WebBenchPage, ShowsEveryMeterInItsColourAndTheRatioAsTheWindowDoesAndFollowsTheBench) {
    meter.read(5.0, clock.wallTimeMs());
    com1.read(10.0, clock.wallTimeMs());
    open();
    EXPECT_EQ(browser->waitForText(QStringLiteral("power-2"), QStringLiteral("10")),
              QStringLiteral("10"));
    EXPECT_EQ(browser->textOf(QStringLiteral("power-1")), QStringLiteral("5"));
    EXPECT_EQ(titleColour(2), QStringLiteral("rgb(0, 0, 255)"));
    const QString readout = ratioReadoutText(QStringLiteral("COM3/COM1"), 0.5);
    const auto ratioShown = [&] {
        return ' ' + browser->textOf(QStringLiteral("ratio-name")) + ' ' +
               browser->textOf(QStringLiteral("ratio"));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return ratioShown() == readout; }, 10000))
        << ratioShown().toStdString() << " is not the window's " << readout.toStdString();
    meter.lose();
    const QString none = ratioReadoutText(QStringLiteral("COM3/COM1"), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ratioShown() == none; }, 10000))
        << ratioShown().toStdString();

    // The first meter taken off: the other moves up, the ratio that named it goes.
    server.bench().removeMeter(0);
    EXPECT_EQ(browser->waitForText(QStringLiteral("power-1"), QStringLiteral("10")),
              QStringLiteral("10"));
    EXPECT_EQ(browser->textOf(QStringLiteral("power-2")), QString());
    EXPECT_EQ(browser->textOf(QStringLiteral("ratio-name")), QString());
    EXPECT_EQ(titleColour(1), QStringLiteral("rgb(0, 0, 255)"));

    server.addMeter(
        com5, [this] { return helloOf(com5); }, "#008000");
    com5.read(0.25, clock.wallTimeMs());
    EXPECT_EQ(browser->waitForText(QStringLiteral("power-2"), QStringLiteral("0.25")),
              QStringLiteral("0.25"));
    EXPECT_EQ(titleColour(2), QStringLiteral("rgb(0, 128, 0)"));
}

} // namespace
} // namespace web_page_test

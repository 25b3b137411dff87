// SPDX-License-Identifier: MIT
// View > Web page: the window's bench shown to browsers and to Prometheus as serve --http shows
// its bench, from the window's own event loop, as its meter socket is: a meter added or removed
// and a ratio chosen in the window reach an open page as they happen.
#include "form1.h"

#include "meter_log.h"
#include "web_page_window.h"
#include "web_server.h"

#include <QNetworkInterface>

// Here, where the web server is a complete type.
TForm1::~TForm1() = default;

void TForm1::WebPage1Click(TObject* /*Sender*/) {
    webPageWindow().openBeside(*this);
}

WebPageWindow& TForm1::webPageWindow() {
    if (!m_webPageWindow) {
        m_webPageWindow = new WebPageWindow(this, application().dialogs());
        m_webPageWindow->setChoice(m_kept.webPage.value_or(WebPageChoice{}));
        m_webPageWindow->onServe = [this](bool serve) {
            if (serve) {
                serveWebPage(m_webPageWindow->choice());
            } else {
                stopWebPage();
            }
        };
    }
    return *m_webPageWindow;
}

bool TForm1::serveWebPage(const WebPageChoice& choice) {
    // A page served before is let go first: its port may be the one asked for again.
    m_webServer.reset();
    try {
        const WebServing serving = webServingOf(choice);
        auto server = std::make_unique<WebServer>(
            LASERPOWER_VERSION, m_clock,
            standardErrorLog(m_clock, "laserpower", [] { return std::string("web"); }));
        server->follow(m_bench);
        server->listen(serving.where, serving.token);
        m_webServer = std::move(server);
        webPageWindow().showServing(webPageUrls(serving.where.address, m_webServer->port(),
                                                QNetworkInterface::allAddresses()),
                                    serving.token.has_value());
    } catch (const Exception& refused) {
        webPageWindow().showStopped(refused.Message());
        m_kept.webServing = false;
        return false;
    }
    m_kept.webPage = choice;
    m_kept.webServing = true;
    return true;
}

void TForm1::stopWebPage() {
    m_webServer.reset();
    m_kept.webServing = false;
    if (m_webPageWindow) {
        m_webPageWindow->showStopped();
    }
}

std::optional<QString> TForm1::webPageUrl() const {
    return m_webServer ? std::optional<QString>(m_webServer->url()) : std::nullopt;
}

// SPDX-License-Identifier: MIT
#include "web_page_window.h"

#include "dialogs.h"
#include "window_beside.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Lets the operator edit where the page is served and turn serving on or off, while the serving
// itself happens elsewhere. A click on the check box goes out through onServe; the outcome comes
// back through showServing or showStopped, which set the box, lock or unlock the fields and change
// the link and state text. choice and setChoice carry the fields' contents out and in.
WebPageWindow::WebPageWindow(QWidget* owner, Dialogs& dialogs)
    : QWidget(owner, Qt::Tool), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Web page"));

    m_serve = new QCheckBox(QStringLiteral("&Serve the meter's page"), this);
    m_serve->setObjectName(QStringLiteral("serve"));
    // Clicked, not toggled: the window's own setChecked() is no operator's choice.
    connect(m_serve, &QCheckBox::clicked, this, [this](bool checked) {
        // onServe may be unset, and calling an empty std::function throws.
        if (onServe) {
            onServe(checked);
        }
    });

    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("address"));
    m_address->setToolTip(QStringLiteral("127.0.0.1 or ::1 for this machine alone, 0.0.0.0 for "
                                         "every network it is on (a token file is needed then)"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("port"));
    m_port->setRange(0, 65535);
    // 0 lets the system choose a free port; the address shown says which.
    m_port->setSpecialValueText(QStringLiteral("any free"));
    m_tokenFile = new QLineEdit(this);
    m_tokenFile->setObjectName(QStringLiteral("tokenFile"));
    m_tokenFile->setPlaceholderText(QStringLiteral("none: this machine alone"));
    m_chooseToken = new QPushButton(QStringLiteral("&Choose…"), this);
    m_chooseToken->setObjectName(QStringLiteral("chooseToken"));
    connect(m_chooseToken, &QPushButton::clicked, this, &WebPageWindow::chooseTokenFile);

    m_url = new QLabel(this);
    m_url->setObjectName(QStringLiteral("url"));
    m_url->setTextFormat(Qt::RichText);
    m_url->setOpenExternalLinks(true);
    m_url->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("state"));
    m_state->setWordWrap(true);

    auto* token = new QHBoxLayout;
    token->addWidget(m_tokenFile, 1);
    token->addWidget(m_chooseToken);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Address:"), m_address);
    fields->addRow(QStringLiteral("&Port:"), m_port);
    // A label made for a layout has no buddy: it is given the field its mnemonic goes to.
    auto* tokenLabel = new QLabel(QStringLiteral("&Token file:"), this);
    tokenLabel->setBuddy(m_tokenFile);
    fields->addRow(tokenLabel, token);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_serve);
    layout->addLayout(fields);
    layout->addWidget(m_url);
    layout->addWidget(m_state);
    setMinimumWidth(360);

    // Both calls write to the widgets, whose pointers have no initial value, so they must stay
    // after all the widgets are made.
    setChoice(WebPageChoice{});
    showStopped();
}

WebPageChoice WebPageWindow::choice() const {
    // The cast loses nothing, as the spin box's range of 0 to 65535 is that of quint16.
    return {m_address->text().trimmed(), static_cast<quint16>(m_port->value()),
            m_tokenFile->text().trimmed()};
}

void WebPageWindow::setChoice(const WebPageChoice& choice) {
    m_address->setText(choice.address);
    m_port->setValue(choice.port);
    m_tokenFile->setText(choice.tokenFile);
}

void WebPageWindow::showServing(const QStringList& urls, bool asksForToken) {
    m_serve->setChecked(true);
    // Locked while served, so that the operator cannot edit the fields away from the address in
    // use; showStopped unlocks them.
    enableChoice(false);
    QStringList links;
    for (const QString& url : urls) {
        // One arg() fills both places of %1. Escaping keeps a character such as & or a quote from
        // breaking the link's markup.
        links.append(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()));
    }
    m_url->setText(links.join(QStringLiteral("<br>")));
    m_url->show();
    m_state->setText(asksForToken ? QStringLiteral("Served to whoever shows the token: open the "
                                                   "address with ?token= and the token added.")
                                  : QStringLiteral("Served to this machine."));
}

void WebPageWindow::showStopped(const QString& why) {
    // Also takes back the tick the operator's click left when serving could not start;
    // setChecked() emits no clicked, so onServe is not called again from here.
    m_serve->setChecked(false);
    enableChoice(true);
    m_url->clear();
    m_url->hide();
    m_state->setText(why.isEmpty() ? QStringLiteral("Not served.") : why);
}

void WebPageWindow::openBeside(const QWidget& owner) {
    ::openBeside(*this, owner, BesideEnd::Top);
}

void WebPageWindow::chooseTokenFile() {
    // A cancelled dialog gives no path, and the field then keeps what it had.
    if (const std::optional<QString> path = m_dialogs.askOpenFileName(
            {QStringLiteral("Token file"), QStringLiteral("Any file|*"), QString()})) {
        m_tokenFile->setText(*path);
    }
}

void WebPageWindow::enableChoice(bool enabled) {
    // The check box is left out on purpose: it must stay usable while the page is served, or the
    // operator could not turn serving off.
    for (QWidget* field :
         std::initializer_list<QWidget*>{m_address, m_port, m_tokenFile, m_chooseToken}) {
        field->setEnabled(enabled);
    }
}

// Qt's meta-object code for this class, generated from its header.
#include "moc_web_page_window.cpp"

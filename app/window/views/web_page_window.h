// SPDX-License-Identifier: MIT
// View > Web page: where the window's meter is shown to browsers and to Prometheus, turned on
// and off by the operator, with the address to open while it is served or why it is not.
#pragma once

#include "web_page_choice.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class Dialogs;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class WebPageWindow : public QWidget {
    Q_OBJECT

public:
    // The token file is chosen through `dialogs`.
    WebPageWindow(QWidget* owner, Dialogs& dialogs);

    // The operator turned serving on (true) or off.
    std::function<void(bool serve)> onServe;

    WebPageChoice choice() const;
    void setChoice(const WebPageChoice& choice);
    // The page is served at `urls` (one for each of this machine's addresses when it is served
    // on every address); `asksForToken`: a browser must show the token first.
    void showServing(const QStringList& urls, bool asksForToken);
    // Nothing is served; `why` says what kept it from being served, if anything did.
    void showStopped(const QString& why = QString());
    void openBeside(const QWidget& owner);

private:
    void chooseTokenFile();
    void enableChoice(bool enabled);

    Dialogs& m_dialogs;
    QCheckBox* m_serve;
    QLineEdit* m_address;
    QSpinBox* m_port;
    QLineEdit* m_tokenFile;
    QPushButton* m_chooseToken;
    QLabel* m_url;
    QLabel* m_state;
};

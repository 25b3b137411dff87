// SPDX-License-Identifier: MIT
// The application object: its title, its error box, and the guard every event handler runs in.
#pragma once

#include "dialogs.h"

#include <QApplication>
#include <QString>
#include <exception>

class TApplication {
public:
    TApplication(Dialogs& dialogs, QString title) : m_dialogs(dialogs), m_title(std::move(title)) {}

    const QString& Title() const { return m_title; }
    Dialogs& dialogs() const { return m_dialogs; }

    // Runs one event handler. Whatever it throws is shown in the error box and the program goes
    // on with the next event, the window keeping the state the handler had reached.
    template <class Handler> void dispatch(Handler&& handler) noexcept {
        try {
            handler();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }

    void HandleException(std::exception_ptr error) noexcept;

private:
    Dialogs& m_dialogs;
    QString m_title;
};

// The executable's name without its folder, cut at its first full stop, first letter kept and
// the rest lower case ("/opt/LaserPower.bin" gives "Laserpower").
QString defaultApplicationTitle(const QString& executablePath);

// The error box's text: the message with a full stop appended when it is not empty and its last
// character sorts after ".".
QString errorBoxText(const QString& message);

// Catches what escapes an event outside the form's own handlers, so nothing crosses Qt's loop.
class GuardedApplication final : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    void setErrorHandler(TApplication* application) { m_application = application; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    TApplication* m_application = nullptr;
};

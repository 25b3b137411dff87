// SPDX-License-Identifier: MIT
// The application object: its title, its error box, and the guard every event handler runs in.
#include "application.h"

#include "exceptions.h"

#include <QFileInfo>

void TApplication::HandleException(std::exception_ptr error) noexcept {
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        message = e.Message();
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // Anything else is shown as the framework shows a foreign exception: an empty box.
    }
    try {
        m_dialogs.showError(m_title, errorBoxText(message));
    } catch (...) {
        // The box itself failed; there is nobody left to tell.
    }
}

QString defaultApplicationTitle(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype stop = name.indexOf(QLatin1Char('.'));
    if (stop >= 0) {
        name.truncate(stop);
    }
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1) + name.mid(1).toLower();
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (m_application) {
            m_application->HandleException(std::current_exception());
        }
        return false;
    }
}

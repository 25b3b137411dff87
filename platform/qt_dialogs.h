// SPDX-License-Identifier: MIT
// The real dialogs: Qt message boxes and the Qt file dialog, owned by the main window.
#pragma once

#include "dialogs.h"

#include <QPointer>
#include <QWidget>

class QtDialogs final : public Dialogs {
public:
    void setOwner(QWidget* owner) { m_owner = owner; }

    void showMessage(const QString& title, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    void showError(const QString& title, const QString& text) override;
    std::optional<SaveDialogChoice> askSaveFileName(const SaveDialogRequest& request) override;
    std::optional<QString> askOpenFileName(const OpenDialogRequest& request) override;

private:
    QPointer<QWidget> m_owner;
};

// "*.txt|*.txt" (description|mask pairs) in Qt's "*.txt (*.txt)" form.
QString qtFileFilter(const QString& pairs);

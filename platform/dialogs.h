// SPDX-License-Identifier: MIT
// The one seam for every modal box and file dialog, so tests can answer them by script.
#pragma once

#include <QString>
#include <optional>

struct SaveDialogRequest {
    QString title;
    QString filter; // "description|mask" pairs, as the form stores them
    QString initialDir;
    QString fileName;
    bool overwritePrompt = false;
    int filterIndex = 1; // the pair shown first, from 1
};

struct OpenDialogRequest {
    QString title;
    QString filter; // "description|mask" pairs, as for saving
    QString initialDir;
};

struct SaveDialogChoice {
    QString fileName;    // full path
    int filterIndex = 1; // the pair the operator left chosen, from 1
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A plain message with an OK button.
    virtual void showMessage(const QString& title, const QString& text) = 0;
    // OK and Cancel, no icon; true for OK.
    virtual bool confirm(const QString& caption, const QString& text) = 0;
    // The application's error box: stop icon, OK.
    virtual void showError(const QString& title, const QString& text) = 0;
    // The chosen file and filter, or nothing when the operator cancelled.
    virtual std::optional<SaveDialogChoice> askSaveFileName(const SaveDialogRequest& request) = 0;
    // The full path of an existing file the operator chose, or nothing when the operator
    // cancelled.
    virtual std::optional<QString> askOpenFileName(const OpenDialogRequest& request) = 0;
};

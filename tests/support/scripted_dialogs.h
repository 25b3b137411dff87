// SPDX-License-Identifier: MIT
// Dialogs answered by script, recording every box the program showed.
#pragma once

#include "dialogs.h"
#include "qt_printers.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

struct ShownBox {
    enum class Kind { Message, Confirm, Error, SaveFile, OpenFile } kind;
    QString title;
    QString text;
};

class ScriptedDialogs final : public Dialogs {
public:
    void showMessage(const QString& title, const QString& text) override {
        shown.push_back({ShownBox::Kind::Message, title, text});
        if (whileMessageOpen) {
            whileMessageOpen();
        }
    }
    bool confirm(const QString& caption, const QString& text) override {
        shown.push_back({ShownBox::Kind::Confirm, caption, text});
        if (confirmAnswers.empty()) {
            return false;
        }
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    void showError(const QString& title, const QString& text) override {
        shown.push_back({ShownBox::Kind::Error, title, text});
        if (whileErrorOpen) {
            whileErrorOpen();
        }
    }
    std::optional<SaveDialogChoice> askSaveFileName(const SaveDialogRequest& request) override {
        saveRequests.push_back(request);
        shown.push_back({ShownBox::Kind::SaveFile, request.title, request.filter});
        if (whileSaveDialogOpen) {
            whileSaveDialogOpen();
        }
        if (saveAnswers.empty()) {
            return std::nullopt;
        }
        // Taken out of the queue, not copied: GCC cannot follow whether a copied optional string
        // holds a value once its source is popped, and warns that it may be uninitialized.
        std::optional<QString> answer;
        answer.swap(saveAnswers.front());
        saveAnswers.pop_front();
        if (!answer) {
            return std::nullopt;
        }
        return SaveDialogChoice{*answer, saveFilterIndex};
    }

    std::optional<QString> askOpenFileName(const OpenDialogRequest& request) override {
        openRequests.push_back(request);
        shown.push_back({ShownBox::Kind::OpenFile, request.title, request.filter});
        if (openAnswers.empty()) {
            return std::nullopt;
        }
        std::optional<QString> answer;
        answer.swap(openAnswers.front());
        openAnswers.pop_front();
        return answer;
    }

    // Texts of the boxes of one kind, in the order shown.
    QStringList texts(ShownBox::Kind kind) const {
        QStringList result;
        for (const ShownBox& box : shown) {
            if (box.kind == kind) {
                result << box.text;
            }
        }
        return result;
    }
    QStringList errors() const { return texts(ShownBox::Kind::Error); }
    QStringList messages() const { return texts(ShownBox::Kind::Message); }

    std::deque<bool> confirmAnswers;                // OK = true; Cancel when empty
    std::deque<std::optional<QString>> saveAnswers; // nullopt = Cancel; Cancel when empty
    int saveFilterIndex = 1;                        // the filter the operator leaves chosen
    std::vector<SaveDialogRequest> saveRequests;
    std::deque<std::optional<QString>> openAnswers; // nullopt = Cancel; Cancel when empty
    std::vector<OpenDialogRequest> openRequests;
    // Run while the save dialog, an error box or a message is open, as the events their modal
    // loops dispatch would.
    std::function<void()> whileSaveDialogOpen;
    std::function<void()> whileErrorOpen;
    std::function<void()> whileMessageOpen;
    std::vector<ShownBox> shown;
};

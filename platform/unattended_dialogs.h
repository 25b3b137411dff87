// SPDX-License-Identifier: MIT
// Dialogs for a program that runs where nobody can answer a box: a benchmark, a tool rendering
// the window headless, a test's helper program. A box would wait for ever there, so it ends the
// program with a failure that prints what it said.
#pragma once

#include "dialogs.h"

#include <optional>

class UnattendedDialogs final : public Dialogs {
public:
    // The OK/Cancel questions a program asks knowingly get `confirmAnswer`; without one, a
    // question ends the program like any other box.
    explicit UnattendedDialogs(std::optional<bool> confirmAnswer = std::nullopt)
        : m_confirmAnswer(confirmAnswer) {}

    void showMessage(const QString& title, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    void showError(const QString& title, const QString& text) override;
    std::optional<SaveDialogChoice> askSaveFileName(const SaveDialogRequest& request) override;
    std::optional<QString> askOpenFileName(const OpenDialogRequest& request) override;

private:
    std::optional<bool> m_confirmAnswer;
};

// SPDX-License-Identifier: MIT
// Dialogs for a program that runs where nobody can answer a box.
#include "unattended_dialogs.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void endUnanswered(const QString& title, const QString& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "A box nobody can answer was opened, so the program ends: %s: %s\n",
                 qUtf8Printable(title), qUtf8Printable(text));
    std::fflush(stderr);
    // Not exit(): the event handler that opened the box is still on the stack, and Qt's
    // global objects must not be torn down under it.
    std::_Exit(EXIT_FAILURE);
}

} // namespace

void UnattendedDialogs::showMessage(const QString& title, const QString& text) {
    endUnanswered(title, text);
}

bool UnattendedDialogs::confirm(const QString& caption, const QString& text) {
    if (!m_confirmAnswer) {
        endUnanswered(caption, text);
    }
    return *m_confirmAnswer;
}

void UnattendedDialogs::showError(const QString& title, const QString& text) {
    endUnanswered(title, text);
}

std::optional<SaveDialogChoice>
UnattendedDialogs::askSaveFileName(const SaveDialogRequest& request) {
    endUnanswered(request.title, request.filter);
}

std::optional<QString> UnattendedDialogs::askOpenFileName(const OpenDialogRequest& request) {
    endUnanswered(request.title, request.filter);
}

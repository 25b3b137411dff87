// SPDX-License-Identifier: MIT
// The real dialogs: Qt message boxes and the Qt file dialog, owned by the main window.
#include "qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

// Turns each request into a Qt dialog on the stack, runs it modally and returns a plain value, so
// a call comes back only once the operator has answered. The dialogs take m_owner as parent; it
// reads as null once that window is gone, and they then open without one. File requests first have
// their filter pairs rewritten by qtFileFilter.
void QtDialogs::showMessage(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, m_owner);
    box.exec();
}

bool QtDialogs::confirm(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    m_owner);
    // Escape or closing the box counts as Cancel, hence false.
    return box.exec() == QMessageBox::Ok;
}

void QtDialogs::showError(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, m_owner);
    box.exec();
}

std::optional<SaveDialogChoice> QtDialogs::askSaveFileName(const SaveDialogRequest& request) {
    const QString filters = qtFileFilter(request.filter);
    // Split again so that a filter's text and its number, counted from 1, can be matched both
    // ways.
    const QStringList filterList = filters.split(QStringLiteral(";;"));
    QFileDialog dialog(m_owner, request.title, request.initialDir, filters);
    // A number outside the list is ignored and the dialog keeps its own initial filter.
    if (request.filterIndex >= 1 && request.filterIndex <= filterList.size()) {
        dialog.selectNameFilter(filterList[request.filterIndex - 1]);
    }
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // The second filter is found at index 1 and returned as 2; one not found gives -1, so 0, which
    // is raised to 1.
    return SaveDialogChoice{
        dialog.selectedFiles().constFirst(),
        std::max<int>(1, int(filterList.indexOf(dialog.selectedNameFilter())) + 1)};
}

std::optional<QString> QtDialogs::askOpenFileName(const OpenDialogRequest& request) {
    QFileDialog dialog(m_owner, request.title, request.initialDir, qtFileFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

// "Text|*.txt|All|*.*" becomes "Text (*.txt);;All (*.*)". A last part without a partner is
// dropped, and an empty text yields no filters.
QString qtFileFilter(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Both parts go into one arg call, so a "%2" inside a description is not taken for a
        // placeholder.
        filters << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    }
    return filters.join(QStringLiteral(";;"));
}

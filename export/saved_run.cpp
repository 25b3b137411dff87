// SPDX-License-Identifier: MIT
// A run read back from a file the program wrote.
#include "saved_run.h"

#include "journal_folder.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString errorMessage(const QString& file, std::int64_t line, const QString& reason) {
    QString message = file.isEmpty() ? QString() : file + QStringLiteral(": ");
    if (line > 0) {
        message += QStringLiteral("line %1: ").arg(line);
    }
    return message + reason;
}

} // namespace

std::optional<QString> SavedRun::headerValue(QStringView key) const {
    for (const auto& [lineKey, value] : header) {
        if (lineKey == key) {
            return value;
        }
    }
    return std::nullopt;
}

SavedRunError::SavedRunError(QString file, std::int64_t line, QString reason)
    : Exception(errorMessage(file, line, reason)), m_file(std::move(file)), m_line(line),
      m_reason(std::move(reason)) {}

std::int64_t savedRunMaxBytes(std::int64_t maxPoints) {
    return maxPoints * 128 + (1 << 20);
}

SavedRun readSavedRun(const QString& path, std::int64_t maxPoints) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SavedRunError(path, 0, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    try {
        return parseSavedRun({bytes.constData(), static_cast<std::size_t>(bytes.size())}, maxPoints,
                             isJournalFileName(QFileInfo(path).fileName()) ? SavedRunName::Journal
                                                                           : SavedRunName::Other);
    } catch (const SavedRunError& error) {
        throw SavedRunError(path, error.line(), error.reason());
    }
}

SavedRun parseSavedRun(std::string_view content, std::int64_t, SavedRunName) {
    if (content.empty()) {
        throw SavedRunError({}, 0, QStringLiteral("the file is empty"));
    }
    throw SavedRunError({}, 1, QStringLiteral("not read yet"));
}

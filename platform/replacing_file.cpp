// SPDX-License-Identifier: MIT
#include "replacing_file.h"

#include "exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A device or a pipe (an existing name that is not a plain file, at the end of any links) cannot
// be replaced by renaming a file over it, and must not be: it is written where it is.
bool isSpecialFile(const QString& path) {
    const QFileInfo target(QFileInfo(path).canonicalFilePath());
    return target.exists() && !target.isFile();
}

} // namespace

ReplacingFile::ReplacingFile(const QString& path) {
    if (isSpecialFile(path)) {
        m_file = std::make_unique<QFile>(path);
        m_inPlace = true;
    } else {
        m_file = std::make_unique<QSaveFile>(path);
    }
    if (!m_file->open(QIODevice::WriteOnly)) {
        throw EFCreateError(QStringLiteral("Cannot create file %1").arg(path));
    }
}

ReplacingFile::~ReplacingFile() = default;

bool ReplacingFile::commit() {
    if (m_inPlace) {
        const bool flushed = m_file->flush();
        m_file->close();
        return flushed && m_file->error() == QFileDevice::NoError;
    }
    return static_cast<QSaveFile&>(*m_file).commit();
}

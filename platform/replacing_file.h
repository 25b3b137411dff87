// SPDX-License-Identifier: MIT
// A file that takes the place of the one it is named after only once it is complete and on disk:
// until then it is written beside it, and a failure leaves the old file as it was and nothing new.
#pragma once

#include <QFileDevice>
#include <QString>
#include <memory>

class ReplacingFile {
public:
    // Starts the new file; throws EFCreateError "Cannot create file <path>".
    explicit ReplacingFile(const QString& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // What is written goes here, or straight to its descriptor.
    QFileDevice& device() { return *m_file; }
    int descriptor() const { return m_file->handle(); }

    // Puts the file in place of the old one, synced to disk. False, with errorString(), when it
    // could not; the old file is then left untouched and the new one removed.
    bool commit();
    QString errorString() const { return m_file->errorString(); }

private:
    std::unique_ptr<QFileDevice> m_file;
    bool m_inPlace = false;
};

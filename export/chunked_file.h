// SPDX-License-Identifier: MIT
// A file written through a large buffer in big writes, so that a million lines cost little; what
// cannot be written is reported with the system's reason, and the points stay where they were. A
// file of the same name is replaced only once the new one is complete.
#pragma once

#include "replacing_file.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

// Copies the text into a line being built and gives the end of what it wrote.
inline char* putText(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

class ChunkedFile {
public:
    // Starts the file; throws EFCreateError "Cannot create file <path>".
    ChunkedFile(const QString& path, std::size_t lineMaxLength);

    // Room for one line; commit() then says where it ended.
    char* lineStart();
    void commit(const char* lineEnd) {
        m_used = static_cast<std::size_t>(lineEnd - m_buffer.get());
    }
    // Writes the rest and puts the file in place; throws EWriteError, the old file then untouched.
    void close();

private:
    void flush();
    [[noreturn]] void failWrite(const QString& reason) const;

    QString m_path;
    std::size_t m_lineMaxLength;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    ReplacingFile m_file;
};

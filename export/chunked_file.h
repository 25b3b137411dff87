// SPDX-License-Identifier: MIT
// A file written through a large buffer in big writes, so that a million lines cost little; what
// cannot be written is reported with the system's reason, and the points stay where they were.
#pragma once

#include <QString>
#include <cstddef>
#include <memory>

class ChunkedFile {
public:
    // Creates or empties the file; throws EFCreateError "Cannot create file <path>".
    ChunkedFile(const QString& path, std::size_t lineMaxLength);
    ~ChunkedFile();
    ChunkedFile(const ChunkedFile&) = delete;
    ChunkedFile& operator=(const ChunkedFile&) = delete;

    // Room for one line; commit() then says where it ended.
    char* lineStart();
    void commit(const char* lineEnd) {
        m_used = static_cast<std::size_t>(lineEnd - m_buffer.get());
    }
    // Writes the rest and closes the file; throws EWriteError.
    void close();

private:
    void flush();
    [[noreturn]] void failWrite(int error) const;

    QString m_path;
    std::size_t m_lineMaxLength;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    int m_fd = -1;
};

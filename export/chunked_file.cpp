// SPDX-License-Identifier: MIT
#include "chunked_file.h"

#include "exceptions.h"
#include "system_error_text.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Lines are built straight into one 1 MiB buffer: lineStart() hands out the free end, the caller
// writes there, and commit() moves m_used past the line. When too little room is left, flush()
// writes the filled part out and starts again at the front. close() flushes before it commits the
// replacing file, so a failed write throws before the old file is replaced.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

} // namespace

ChunkedFile::ChunkedFile(const QString& path, std::size_t lineMaxLength)
    : m_path(path), m_lineMaxLength(lineMaxLength), m_buffer(std::make_unique<char[]>(kBufferSize)),
      m_file(path) {}

char* ChunkedFile::lineStart() {
    if (kBufferSize - m_used < m_lineMaxLength) {
        flush();
    }
    return m_buffer.get() + m_used;
}

void ChunkedFile::close() {
    flush();
    if (!m_file.commit()) {
        failWrite(m_file.errorString());
    }
}

void ChunkedFile::flush() {
    const char* next = m_buffer.get();
    std::size_t remaining = m_used;
    while (remaining > 0) {
        // write() may take fewer bytes than asked, so the loop continues after the last one taken.
        // EINTR means none were, and the same bytes are tried again.
        const ssize_t written = ::write(m_file.descriptor(), next, remaining);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWrite(systemErrorText(errno));
        }
        next += written;
        remaining -= static_cast<std::size_t>(written);
    }
    m_used = 0;
}

void ChunkedFile::failWrite(const QString& reason) const {
    throw EWriteError(QStringLiteral("Cannot write file %1: %2. The recorded points are kept "
                                     "and can be saved to another place.")
                          .arg(m_path, reason));
}

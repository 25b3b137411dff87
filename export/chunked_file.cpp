// SPDX-License-Identifier: MIT
#include "chunked_file.h"

#include "exceptions.h"
#include "system_error_text.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

} // namespace

ChunkedFile::ChunkedFile(const QString& path, std::size_t lineMaxLength)
    : m_path(path), m_lineMaxLength(lineMaxLength),
      m_buffer(std::make_unique<char[]>(kBufferSize)) {
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        throw EFCreateError(QStringLiteral("Cannot create file %1").arg(path));
    }
}

ChunkedFile::~ChunkedFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

char* ChunkedFile::lineStart() {
    if (kBufferSize - m_used < m_lineMaxLength) {
        flush();
    }
    return m_buffer.get() + m_used;
}

void ChunkedFile::close() {
    flush();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        failWrite(errno);
    }
}

void ChunkedFile::flush() {
    const char* next = m_buffer.get();
    std::size_t remaining = m_used;
    while (remaining > 0) {
        const ssize_t written = ::write(m_fd, next, remaining);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWrite(errno);
        }
        next += written;
        remaining -= static_cast<std::size_t>(written);
    }
    m_used = 0;
}

void ChunkedFile::failWrite(int error) const {
    throw EWriteError(QStringLiteral("Cannot write file %1: %2. The recorded points are kept "
                                     "and can be saved to another place.")
                          .arg(m_path, systemErrorText(error)));
}

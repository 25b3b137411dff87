// SPDX-License-Identifier: MIT
// The data file of a run: one "x    y " line with CR LF per recorded point, no header.
#include "data_file.h"

#include "exceptions.h"
#include "system_error_text.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

// std::to_chars with a precision prints exactly as printf does in the "C" locale, without
// parsing a format or consulting the locale for every number, so a million lines cost little.
constexpr std::string_view kSeparator = "    ";
constexpr std::string_view kLineEnd = " \r\n";
constexpr int kSampleDecimals = 6; // "%lf"
constexpr int kSampleDigits = 6;   // "%g"
constexpr int kTimeDecimals = 2;   // "%.2f"
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

// Collects lines in a large buffer and hands it to the system in big writes.
class ChunkedFile {
public:
    explicit ChunkedFile(const QString& path)
        : m_path(path), m_buffer(std::make_unique<char[]>(kBufferSize)) {
        const QByteArray name = QFile::encodeName(path);
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            throw EFCreateError(QStringLiteral("Cannot create file %1").arg(path));
        }
    }
    ~ChunkedFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    ChunkedFile(const ChunkedFile&) = delete;
    ChunkedFile& operator=(const ChunkedFile&) = delete;

    // Room for one line; commit() then says where it ended.
    char* lineStart() {
        if (kBufferSize - m_used < kDataLineMaxLength) {
            flush();
        }
        return m_buffer.get() + m_used;
    }
    void commit(const char* lineEnd) {
        m_used = static_cast<std::size_t>(lineEnd - m_buffer.get());
    }

    void close() {
        flush();
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            failWrite(errno);
        }
    }

private:
    void flush() {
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

    [[noreturn]] void failWrite(int error) const {
        throw EWriteError(QStringLiteral("Cannot write file %1: %2. The recorded points are kept "
                                         "and can be saved to another place.")
                              .arg(m_path, systemErrorText(error)));
    }

    QString m_path;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    int m_fd = -1;
};

char* put(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

char* put(char* out, char* limit, double value, std::chars_format format, int precision) {
    return std::to_chars(out, limit, value, format, precision).ptr;
}

} // namespace

char* formatDataLine(char* out, double sample, double timeSec, std::uint16_t intervalSec) {
    char* const limit = out + kDataLineMaxLength;
    if (intervalSec != 0) {
        // Runs are bounded so that their times in whole seconds stay within signed 32 bits.
        const auto seconds = static_cast<std::int32_t>(timeSec);
        out = std::to_chars(out, limit, seconds).ptr;
        out = put(out, kSeparator);
        out = put(out, limit, sample, std::chars_format::fixed, kSampleDecimals);
    } else {
        out = put(out, limit, timeSec, std::chars_format::fixed, kTimeDecimals);
        out = put(out, kSeparator);
        out = put(out, limit, sample, std::chars_format::general, kSampleDigits);
    }
    return put(out, kLineEnd);
}

void writeDataFile(const QString& path, std::span<const double> samples,
                   std::span<const double> pointTimesSec, std::uint16_t intervalSec) {
    if (pointTimesSec.size() < samples.size()) {
        throw std::invalid_argument("a data file needs a time for each point");
    }
    ChunkedFile file(path);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        file.commit(formatDataLine(file.lineStart(), samples[i], pointTimesSec[i], intervalSec));
    }
    file.close();
}

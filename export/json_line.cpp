// SPDX-License-Identifier: MIT
// One JSON object written as a line, members in order.
#include "json_line.h"

#include "csv_row.h"

#include <QString>
#include <QStringDecoder>
#include <cmath>

namespace {

// Builds a JSON object as text in one byte array that starts with the opening brace and stays
// unclosed while members are added. The adding methods write the key through putKey, which
// supplies the comma, then the value, and return the object so that calls chain. Closing works on
// a copy, so more members can follow after object or line; reopened gets back to the same unclosed
// state from finished text. Keys are not checked for duplicates.
constexpr char kHexDigits[] = "0123456789abcdef";

} // namespace

JsonLine::JsonLine(std::string_view key, std::string_view name) {
    text(key, name);
}

JsonLine JsonLine::reopened(const QByteArray& line) {
    JsonLine reopened;
    // Trimming takes the newline first, so that the one byte chopped is the closing brace: {"a":1}
    // becomes {"a":1 and the next member gets its comma. The text must therefore end in an
    // object's brace.
    reopened.m_line = line.trimmed().chopped(1);
    return reopened;
}

JsonLine& JsonLine::text(std::string_view key, std::string_view utf8) {
    putKey(key);
    putUtf8(utf8);
    return *this;
}

JsonLine& JsonLine::texts(std::string_view key, std::span<const std::string> utf8) {
    putKey(key);
    m_line += '[';
    for (const std::string& each : utf8) {
        // Compares addresses, not contents, so a text equal to the first still gets its comma.
        if (&each != utf8.data()) {
            m_line += ',';
        }
        putUtf8(each);
    }
    m_line += ']';
    return *this;
}

JsonLine& JsonLine::bytes(std::string_view key, std::string_view bytes) {
    // Latin-1 maps each byte to the code point of the same number, so no byte is invalid; 0xB5
    // ends up as the two UTF-8 bytes C2 B5.
    putText(key, QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return *this;
}

JsonLine& JsonLine::textOrNull(std::string_view key, const std::optional<std::string_view>& utf8) {
    if (utf8) {
        return text(key, *utf8);
    }
    putNull(key);
    return *this;
}

JsonLine& JsonLine::bytesOrNull(std::string_view key,
                                const std::optional<std::string_view>& value) {
    if (value) {
        return bytes(key, *value);
    }
    putNull(key);
    return *this;
}

JsonLine& JsonLine::number(std::string_view key, double value) {
    putKey(key);
    putNumber(value);
    return *this;
}

JsonLine& JsonLine::number(std::string_view key, const std::optional<double>& value) {
    // A missing value travels as NaN, which putNumber writes as null.
    return number(key, value.value_or(std::nan("")));
}

JsonLine& JsonLine::exactNumber(std::string_view key, const std::optional<double>& value) {
    if (value && std::isfinite(*value)) {
        putKey(key);
        // The leading :: is needed because this method hides the free function of the same name.
        m_line += QByteArray::fromStdString(::exactNumber(*value));
        return *this;
    }
    putNull(key);
    return *this;
}

JsonLine& JsonLine::integer(std::string_view key, std::int64_t value) {
    putKey(key);
    m_line += QByteArray::number(static_cast<qlonglong>(value));
    return *this;
}

// `columns` must not be 0, as it divides the index. Three values in two columns give [[a,b],[c]],
// the last row being shorter; no values give [].
JsonLine& JsonLine::numberRows(std::string_view key, std::span<const double> values,
                               std::size_t columns) {
    putKey(key);
    m_line += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool rowStarts = i % columns == 0;
        if (rowStarts) {
            m_line += i == 0 ? "[" : "],[";
        } else {
            m_line += ',';
        }
        putNumber(values[i]);
    }
    m_line += values.empty() ? "]" : "]]";
    return *this;
}

QByteArray JsonLine::object() const {
    return m_line + '}';
}

QByteArray JsonLine::line() const {
    return m_line + "}\n";
}

void JsonLine::putText(std::string_view key, const QString& text) {
    putKey(key);
    const QByteArray utf8 = text.toUtf8();
    putString(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// Whatever is no UTF-8 becomes U+FFFD, so the line is always valid for the reader; the rest, a
// byte order mark at the start too, stays as it was given.
void JsonLine::putUtf8(std::string_view utf8) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    const QByteArray valid = text.toUtf8();
    putString(std::string_view(valid.constData(), static_cast<std::size_t>(valid.size())));
}

void JsonLine::putNull(std::string_view key) {
    putKey(key);
    m_line += "null";
}

void JsonLine::putNumber(double value) {
    m_line += std::isfinite(value) ? QByteArray::fromStdString(shortestNumber(value))
                                   : QByteArray("null");
}

void JsonLine::putKey(std::string_view key) {
    // A length of 1 means only the opening brace is there, so the first member gets no comma.
    if (m_line.size() > 1) {
        m_line += ',';
    }
    putString(key);
    m_line += ':';
}

void JsonLine::putString(std::string_view utf8) {
    m_line += '"';
    for (const char c : utf8) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be taken for
        // control characters below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            m_line += '\\';
            m_line += c;
        } else if (byte < 0x20) {
            m_line += "\\u00";
            m_line += kHexDigits[byte >> 4];
            m_line += kHexDigits[byte & 0xF];
        } else {
            m_line += c;
        }
    }
    m_line += '"';
}

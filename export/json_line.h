// SPDX-License-Identifier: MIT
// One JSON object written as a line, its members in the order they are added, so that a person
// reading the meter's socket sees what an event is before what it carries. Every JSON the program
// writes goes through it (the socket, the web feed, read and watch, analyse), so that each is
// valid JSON whatever it is given: a byte sequence that is no UTF-8 becomes U+FFFD, a number that
// is not finite becomes null.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class JsonLine {
public:
    JsonLine() = default;
    // The first member, which names what the line is: {"event":"reading", ...
    JsonLine(std::string_view key, std::string_view name);
    // A line written before, its newline included, reopened to add members at its end.
    static JsonLine reopened(const QByteArray& line);

    // UTF-8 text; a byte sequence that is no UTF-8 is written as the replacement character.
    JsonLine& text(std::string_view key, std::string_view utf8);
    JsonLine& textOrNull(std::string_view key, const std::optional<std::string_view>& utf8);
    // UTF-8 texts as an array: ["COM1","COM3"].
    JsonLine& texts(std::string_view key, std::span<const std::string> utf8);
    // Bytes as they are, each as the character of the same number.
    JsonLine& bytes(std::string_view key, std::string_view bytes);
    JsonLine& bytesOrNull(std::string_view key, const std::optional<std::string_view>& bytes);
    // The shortest form that reads back as exactly the value; null when it is not finite.
    JsonLine& number(std::string_view key, double value);
    JsonLine& number(std::string_view key, const std::optional<double>& value);
    // Every digit, a whole number written out whole as a file's figures are (100000, not 1e+05);
    // null when there is none or it is not finite.
    JsonLine& exactNumber(std::string_view key, const std::optional<double>& value);
    JsonLine& integer(std::string_view key, std::int64_t value);
    // Rows of numbers, `columns` to a row, as arrays in an array: [[12.345,1797350043412],...].
    JsonLine& numberRows(std::string_view key, std::span<const double> values, std::size_t columns);

    // The object closed, without a line end: for a message, or a line its caller ends.
    QByteArray object() const;
    // The object closed, with its newline.
    QByteArray line() const;

private:
    void putText(std::string_view key, const QString& text);
    // A UTF-8 text as a JSON string, what is no UTF-8 as the replacement character.
    void putUtf8(std::string_view utf8);
    void putKey(std::string_view key);
    void putNull(std::string_view key);
    void putString(std::string_view utf8);
    void putNumber(double value);

    QByteArray m_line = "{";
};

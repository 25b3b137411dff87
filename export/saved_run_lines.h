// SPDX-License-Identifier: MIT
// The pieces both readers of a saved run stand on: its lines numbered as an editor numbers them,
// numbers read in the C locale's form, and a refusal that names the line.
#pragma once

#include "saved_run.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

struct TextLine {
    // Without its line end, CR LF or LF.
    std::string_view text;
    // From 1.
    std::int64_t number = 0;
    // False for a last line that stops without a line end.
    bool ended = true;
};

class SavedRunLines {
public:
    // A UTF-8 byte order mark, which some editors put first, is passed over.
    explicit SavedRunLines(std::string_view content);

    bool atEnd() const { return m_rest.empty(); }
    // The next line; only while not atEnd().
    TextLine next() {
        TextLine line{m_rest, ++m_number, false};
        const auto* end = static_cast<const char*>(std::memchr(m_rest.data(), '\n', m_rest.size()));
        if (end == nullptr) {
            m_rest = {};
            return line;
        }
        const auto length = static_cast<std::size_t>(end - m_rest.data());
        line.text = m_rest.substr(0, length > 0 && end[-1] == '\r' ? length - 1 : length);
        line.ended = true;
        m_rest.remove_prefix(length + 1);
        return line;
    }
    // The first line, without taking it.
    std::string_view firstLine() const;
    // An upper bound on the lines left, for reserving room.
    std::size_t linesLeftAtMost() const;

private:
    std::string_view m_rest;
    std::int64_t m_number = 0;
};

// Refuses the line with `reason`; a line holding what no text file holds is refused as binary
// content instead, whatever went wrong with it.
[[noreturn]] void refuseLine(const TextLine& line, const QString& reason);
// Refuses the file as a whole, or at a line when `lineNumber` is above 0.
[[noreturn]] void refuseFile(std::int64_t lineNumber, const QString& reason);

// The bytes as text: valid UTF-8 with no control byte but tabs; nothing for any other bytes.
std::optional<QString> textOf(std::string_view bytes);
// Refuses a line that is not text as binary content.
void requireText(const TextLine& line);
// The text within quotes for a message, shortened when long.
QString quoted(std::string_view text);

// A number as the program writes it, in the C locale's form whatever the user's locale, taking
// the whole text; nothing for anything else, infinities and NaN included.
inline std::optional<double> decimalNumber(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A whole number in the same way.
inline std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Keeps a run within the points a run holds.
class PointCount {
public:
    explicit PointCount(std::int64_t maxPoints) : m_maxPoints(maxPoints) {}
    // Counts the point of `line`, refusing it when there is no room for it.
    void add(const TextLine& line) {
        if (m_count == m_maxPoints) {
            refuseLine(line,
                       QStringLiteral("more points than a run holds, at most %1").arg(m_maxPoints));
        }
        ++m_count;
    }
    std::int64_t count() const { return m_count; }

private:
    std::int64_t m_maxPoints;
    std::int64_t m_count = 0;
};

// A last line without its line end: a crash cut it in a file written point by point, and it is
// left out of the run; from any other file it is refused.
void leaveOutTornLastLine(const TextLine& line, bool writtenPointByPoint, SavedRun& run);

// Refuses a running time below 0 or going back, as no run's does.
inline void checkRunningTime(const TextLine& line, double previousSec, double timeSec) {
    if (timeSec < previousSec || timeSec < 0.0) {
        refuseLine(line, QStringLiteral("the running time goes back from %1 s to %2 s")
                             .arg(previousSec)
                             .arg(timeSec));
    }
}

// SPDX-License-Identifier: MIT
// The lines, numbers and refusals of a saved run's readers.
#include "saved_run_lines.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr qsizetype kQuotedLength = 40;

} // namespace

SavedRunLines::SavedRunLines(std::string_view content) : m_rest(content) {
    // Dropped before a line is taken: parseSavedRun looks for '#' at the very start, and a file
    // holding the mark alone counts as empty.
    if (m_rest.starts_with(kByteOrderMark)) {
        m_rest.remove_prefix(kByteOrderMark.size());
    }
}

std::string_view SavedRunLines::firstLine() const {
    // Without a line feed, find gives npos and substr takes all that is left; unlike in next(), a
    // CR before the line feed stays.
    return m_rest.substr(0, m_rest.find('\n'));
}

std::size_t SavedRunLines::linesLeftAtMost() const {
    // Starts at 1 for a last line without its end, so "a\nb\n" gives 3 for two lines.
    std::size_t lines = 1;
    const char* const end = m_rest.data() + m_rest.size();
    for (const char* at = m_rest.data();
         (at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)))) != nullptr;
         ++at) {
        ++lines;
    }
    return lines;
}

std::optional<QString> textOf(std::string_view bytes) {
    // The cast matters where char is signed: bytes of 0x80 and above would be negative and pass
    // for control bytes. A CR inside a line counts as one.
    const bool controlFree = std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
    if (!controlFree) {
        return std::nullopt;
    }
    // A byte order mark is kept as the character it is: it is no mark inside a line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // Asked only after the conversion to QString above, which does the decoding and sets the
    // error.
    if (utf8.hasError()) {
        return std::nullopt;
    }
    return text;
}

QString quoted(std::string_view text) {
    const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return QLatin1Char('"') +
           (whole.size() > kQuotedLength ? whole.left(kQuotedLength) + QStringLiteral("...")
                                         : whole) +
           QLatin1Char('"');
}

void refuseLine(const TextLine& line, const QString& reason) {
    requireText(line);
    refuseFile(line.number, reason);
}

void requireText(const TextLine& line) {
    if (!textOf(line.text)) {
        refuseFile(line.number,
                   QStringLiteral("binary content, not the text of a run's CSV or data file"));
    }
}

void refuseFile(std::int64_t lineNumber, const QString& reason) {
    // The file is left unnamed; readSavedRun catches this and throws it again with the path.
    throw SavedRunError(QString(), lineNumber, reason);
}

void leaveOutTornLastLine(const TextLine& line, bool writtenPointByPoint, SavedRun& run) {
    // A file whose only line is cut holds nothing that could be kept.
    if (!writtenPointByPoint || line.number == 1) {
        refuseLine(line, QStringLiteral("the last line is cut off: it has no line end"));
    }
    // Reached only when the line may be dropped, since refuseLine always throws.
    run.tornLastLineDropped = true;
}

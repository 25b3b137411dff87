// SPDX-License-Identifier: MIT
// A run read back from a file the program wrote: the file's bytes had whole, then read by the
// reader of their form.
#include "saved_run.h"

#include "journal_folder.h"
#include "saved_csv_reader.h"
#include "saved_data_file_reader.h"
#include "saved_run_lines.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// The program's rows stay well within this: a CSV row of one channel is a 29-character clock
// time, running seconds below 2^31 with three decimals, the shortest form of a reading and CR LF,
// at most 71 bytes; a data file's line is shorter.
constexpr std::int64_t kRowBytesAtMost = 128;
// Each further channel's cell: a comma and the shortest form of a reading or a ratio, at most 25
// bytes ("-2.2250738585072014e-308").
constexpr std::int64_t kCellBytesAtMost = 32;
// Room for the header: a dozen "# key: value" lines for the run and for each channel, and the
// column row. A file's first bytes up to this size are read to find its column row.
constexpr std::int64_t kHeaderBytesAtMost = std::int64_t{1} << 20;

QString errorMessage(const QString& file, std::int64_t line, const QString& reason) {
    QString message = file.isEmpty() ? QString() : file + QStringLiteral(": ");
    if (line > 0) {
        message += QStringLiteral("line %1: ").arg(line);
    }
    return message + reason;
}

SavedRunName nameKind(const QString& path) {
    return isJournalFileName(QFileInfo(path).fileName()) ? SavedRunName::Journal
                                                         : SavedRunName::Other;
}

QString tooLarge(std::int64_t bytes, std::int64_t maxPoints, std::size_t channels) {
    return QStringLiteral("the file holds %1 bytes, more than a run of at most %2 points fills")
               .arg(bytes)
               .arg(maxPoints) +
           (channels > 1 ? QStringLiteral(" with %1 channels").arg(channels) : QString());
}

// The file's bytes after those in `bytes`, until it holds `count` of them, read in one go into
// memory of their size. Read rather than mapped: a file another program empties meanwhile then
// only ends early, where a mapping would end the program. A file growing meanwhile, as a running
// run's journal does, is read as far as it was.
void readOnto(QFile& file, QByteArray& bytes, std::int64_t count) {
    if (!file.isSequential()) {
        const qsizetype had = bytes.size();
        bytes.resize(std::max<qint64>(std::min<qint64>(file.size(), count), had));
        bytes.resize(had + std::max<qint64>(file.read(bytes.data() + had, bytes.size() - had), 0));
        return;
    }
    constexpr qint64 kPipeChunk = qint64{1} << 16;
    while (bytes.size() < count) {
        const QByteArray chunk = file.read(std::min<qint64>(kPipeChunk, count - bytes.size()));
        if (chunk.isEmpty()) {
            break;
        }
        bytes += chunk;
    }
}

// The channels the column row among a CSV's first bytes declares, the columns after its time and
// running seconds; 1 for a data file, whose lines have no commas, and for a head without its
// column row, which only a file of no more than one channel's size is read with.
std::size_t declaredChannels(std::string_view head) {
    SavedRunLines lines(head);
    while (!lines.atEnd()) {
        const TextLine line = lines.next();
        if (!line.ended) {
            break;
        }
        if (!line.text.starts_with('#')) {
            const auto commas = std::count(line.text.begin(), line.text.end(), ',');
            return commas > 2 ? static_cast<std::size_t>(commas - 1) : 1;
        }
    }
    return 1;
}

} // namespace

std::optional<QString> SavedRun::headerValue(QStringView key) const {
    for (const auto& [lineKey, value] : header) {
        if (lineKey == key) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<QString> SavedRun::channelHeaderValue(std::size_t channel,
                                                    std::string_view key) const {
    const std::string channelKey =
        channelHeaderKey(channels.at(channel).column, key, channels.size());
    return headerValue(QString::fromStdString(channelKey));
}

std::int64_t SavedRun::missedPoints(std::size_t channel) const {
    const std::optional<QString> text = channelHeaderValue(channel, "points_missed");
    bool isNumber = false;
    const qint64 counted = text ? text->toLongLong(&isNumber) : 0;
    if (isNumber && counted >= 0) {
        return counted;
    }
    const std::vector<double>& values = channels.at(channel).values;
    const auto numbers = std::count_if(values.begin(), values.end(),
                                       [](double value) { return !std::isnan(value); });
    if (intervalSec == 0 || timesSec.empty()) {
        return std::ssize(values) - numbers;
    }
    // Point k is due k intervals into the run, and keeps that time.
    const auto due = static_cast<std::int64_t>(std::llround(timesSec.back() / intervalSec));
    return std::max<std::int64_t>(due + 1 - numbers, 0);
}

SavedRunError::SavedRunError(QString file, std::int64_t line, QString reason)
    : Exception(errorMessage(file, line, reason)), m_file(std::move(file)), m_line(line),
      m_reason(std::move(reason)) {}

std::int64_t savedRunMaxBytes(std::int64_t maxPoints, std::size_t channels) {
    const auto furtherCells = static_cast<std::int64_t>(std::max<std::size_t>(channels, 1) - 1);
    return std::max<std::int64_t>(maxPoints, 0) *
               (kRowBytesAtMost + furtherCells * kCellBytesAtMost) +
           kHeaderBytesAtMost;
}

SavedRun readSavedRun(const QString& path, std::int64_t maxPoints, std::size_t maxChannels) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw SavedRunError(path, 0, QStringLiteral("cannot be read: %1").arg(file.errorString()));
    }
    const auto refuseIfLarger = [&](std::int64_t bytes, std::size_t channels) {
        if (bytes > savedRunMaxBytes(maxPoints, channels)) {
            throw SavedRunError(path, 0, tooLarge(bytes, maxPoints, channels));
        }
    };
    const auto checkRead = [&] {
        if (file.error() != QFileDevice::NoError) {
            throw SavedRunError(path, 0,
                                QStringLiteral("cannot be read: %1").arg(file.errorString()));
        }
    };
    if (!file.isSequential()) {
        refuseIfLarger(file.size(), maxChannels);
    }
    QByteArray bytes;
    readOnto(file, bytes, kHeaderBytesAtMost);
    checkRead();
    const std::size_t channels =
        std::min(declaredChannels({bytes.constData(), static_cast<std::size_t>(bytes.size())}),
                 std::max<std::size_t>(maxChannels, 1));
    if (!file.isSequential()) {
        refuseIfLarger(file.size(), channels);
    }
    readOnto(file, bytes, savedRunMaxBytes(maxPoints, channels) + 1);
    checkRead();
    refuseIfLarger(bytes.size(), channels);
    try {
        return parseSavedRun({bytes.constData(), static_cast<std::size_t>(bytes.size())}, maxPoints,
                             nameKind(path));
    } catch (const SavedRunError& error) {
        throw SavedRunError(path, error.line(), error.reason());
    }
}

SavedRun parseSavedRun(std::string_view content, std::int64_t maxPoints, SavedRunName name) {
    SavedRunLines lines(content);
    if (lines.atEnd()) {
        refuseFile(0, QStringLiteral("the file is empty"));
    }
    SavedRun run;
    // A CSV starts with its header or its column row, and any row of it has commas; a data
    // file's lines have none.
    const std::string_view first = lines.firstLine();
    if (first.starts_with('#') || first.find(',') != std::string_view::npos) {
        readSavedCsv(lines, maxPoints, run);
    } else {
        readSavedDataFile(lines, maxPoints, name == SavedRunName::Journal, run);
    }
    return run;
}

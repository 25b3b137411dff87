// SPDX-License-Identifier: MIT
#include "csv_file.h"

#include "chunked_file.h"
#include "csv_columns.h"
#include "csv_row.h"
#include "iso_time.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A run is written in one pass: the inputs are checked, the header block and column row go out as
// one piece, then each point's cells are gathered across the channels into a row. The rows are
// formatted directly in the ChunkedFile's buffer, so the room reserved for a line must cover the
// longest piece. The overload for one meter wraps its values as a single channel and takes the
// same path.
constexpr std::string_view kRowEnd = "\r\n";

} // namespace

std::string csvHeaderText(const CsvHeaderLine& line) {
    std::string value = line.value;
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return "# " + line.key + ": " + value;
}

std::string csvHeaderBlock(std::span<const CsvHeaderLine> header) {
    std::string block;
    for (const CsvHeaderLine& line : header) {
        block += csvHeaderText(line);
        block += kRowEnd;
    }
    return block;
}

std::string csvTop(std::span<const CsvHeaderLine> header, std::span<const std::string> columns) {
    return csvHeaderBlock(header) + csvColumnRow(columns) + std::string(kRowEnd);
}

void writeCsvFile(const QString& path, std::span<const CsvHeaderLine> header,
                  std::span<const CsvChannel> channels, std::span<const double> timesSec,
                  std::span<const std::int64_t> clockTimesMs) {
    // The checks come before the file is started, so bad arguments leave the disk alone. This one
    // also has to precede front(), which needs at least one channel.
    if (channels.empty()) {
        throw std::invalid_argument("a CSV file needs a channel");
    }
    const std::size_t points = channels.front().cells.size();
    if (std::any_of(channels.begin(), channels.end(),
                    [&](const CsvChannel& channel) { return channel.cells.size() != points; })) {
        throw std::invalid_argument("a CSV file's channels need a cell for each point");
    }
    // Longer time lists are accepted; entries beyond the last point are ignored.
    if (timesSec.size() < points || clockTimesMs.size() < points) {
        throw std::invalid_argument("a CSV file needs both times for each point");
    }
    std::vector<std::string> columns;
    for (const CsvChannel& channel : channels) {
        columns.push_back(channel.column);
    }
    const std::string top = csvTop(header, columns);
    // The top is committed as if it were one line, so it counts towards the maximum length. With
    // two channels a row needs 1024 + 2 * 32 = 1088 characters, plus 2 for CR LF, unless the top
    // is longer.
    ChunkedFile file(path, std::max(csvRowRoom(channels.size()), top.size()) + kRowEnd.size());
    file.commit(putText(file.lineStart(), top));
    LocalIsoTimes times;
    std::vector<double> row(channels.size());
    for (std::size_t i = 0; i < points; ++i) {
        std::transform(channels.begin(), channels.end(), row.begin(),
                       [i](const CsvChannel& channel) { return channel.cells[i]; });
        char* const end = putCsvRow(file.lineStart(), times, clockTimesMs[i], timesSec[i], row);
        file.commit(putText(end, kRowEnd));
    }
    // Rows still in the buffer reach the file only through this call.
    file.close();
}

void writeCsvFile(const QString& path, std::span<const CsvHeaderLine> header,
                  std::string_view unitSymbol, std::span<const double> values,
                  std::span<const double> timesSec, std::span<const std::int64_t> clockTimesMs) {
    const CsvChannel channel{powerColumnName(unitSymbol), values};
    writeCsvFile(path, header, std::span(&channel, 1), timesSec, clockTimesMs);
}

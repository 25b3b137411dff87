// SPDX-License-Identifier: MIT
#include "csv_file.h"

#include "chunked_file.h"
#include "csv_row.h"
#include "iso_time.h"

#include <algorithm>
#include <stdexcept>

namespace {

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

void writeCsvFile(const QString& path, std::span<const CsvHeaderLine> header,
                  std::string_view unitSymbol, std::span<const double> values,
                  std::span<const double> timesSec, std::span<const std::int64_t> clockTimesMs) {
    if (timesSec.size() < values.size() || clockTimesMs.size() < values.size()) {
        throw std::invalid_argument("a CSV file needs both times for each point");
    }
    const std::string top =
        csvHeaderBlock(header) + csvHeaderRow(unitSymbol) + std::string(kRowEnd);
    ChunkedFile file(path, std::max(kCsvRowMaxLength, top.size()) + kRowEnd.size());
    file.commit(putText(file.lineStart(), top));
    LocalIsoTimes times;
    for (std::size_t i = 0; i < values.size(); ++i) {
        char* const row =
            putCsvRow(file.lineStart(), times, clockTimesMs[i], timesSec[i], values[i]);
        file.commit(putText(row, kRowEnd));
    }
    file.close();
}

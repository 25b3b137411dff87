// SPDX-License-Identifier: MIT
#include "csv_file.h"

#include "chunked_file.h"
#include "csv_row.h"
#include "iso_time.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::string_view kLineEnd = "\r\n";

char* put(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

} // namespace

std::string csvHeaderBlock(std::span<const CsvHeaderLine> header) {
    std::string block;
    for (const CsvHeaderLine& line : header) {
        std::string value = line.value;
        std::replace_if(
            value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        block += "# " + line.key + ": " + value;
        block += kLineEnd;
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
        csvHeaderBlock(header) + csvHeaderRow(unitSymbol) + std::string(kLineEnd);
    ChunkedFile file(path, std::max(kCsvRowMaxLength, top.size()) + kLineEnd.size());
    file.commit(put(file.lineStart(), top));
    LocalIsoTimes times;
    for (std::size_t i = 0; i < values.size(); ++i) {
        char* const row =
            putCsvRow(file.lineStart(), times, clockTimesMs[i], timesSec[i], values[i]);
        file.commit(put(row, kLineEnd));
    }
    file.close();
}

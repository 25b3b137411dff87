// SPDX-License-Identifier: MIT
// The rows of a run or a watch as CSV.
#include "csv_row.h"

#include "c_format.h"
#include "clock.h"
#include "csv_columns.h"
#include "iso_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Numbers are formatted with std::to_chars into caller-supplied space, each helper returning the
// new end so that the next field continues there. csvRow() builds a string for a single reading,
// while putCsvRow() writes into a buffer the caller owns, and both share the same number helpers
// so their cells look alike.
constexpr int kElapsedDecimals = 3;

char* putShortestNumber(char* out, char* limit, double value) {
    return std::to_chars(out, limit, value).ptr;
}

char* putCell(char* out, char* limit, double value) {
    // Returning `out` unchanged leaves the cell empty; its comma is already written by the caller,
    // so later columns keep their place.
    return std::isfinite(value) ? putShortestNumber(out, limit, value) : out;
}

char* putElapsedSeconds(char* out, char* limit, double seconds) {
    return std::to_chars(out, limit, seconds, std::chars_format::fixed, kElapsedDecimals).ptr;
}

} // namespace

std::string shortestNumber(double value) {
    std::array<char, kCsvRowMaxLength> text{};
    return {text.data(), putShortestNumber(text.data(), text.data() + text.size(), value)};
}

bool isWholeNumber(double value) {
    // Infinity fails the size test and NaN fails both comparisons. The bound is exclusive:
    // exactNumber() gives 1e15 as "1e+15".
    return std::abs(value) < 1e15 && value == std::floor(value);
}

std::string exactNumber(double value) {
    return isWholeNumber(value) ? cFormat("%.0f", value) : shortestNumber(value);
}

std::string elapsedSeconds(double seconds) {
    std::array<char, kCsvRowMaxLength> text{};
    return {text.data(), putElapsedSeconds(text.data(), text.data() + text.size(), seconds)};
}

std::string csvHeaderRow(std::string_view unitSymbol) {
    const std::string column = powerColumnName(unitSymbol);
    return csvColumnRow(std::span(&column, 1));
}

std::string csvRow(const QDateTime& moment, double elapsedSec, double power) {
    std::array<char, kCsvRowMaxLength> text{};
    char* const limit = text.data() + text.size();
    char* out = putElapsedSeconds(text.data(), limit, elapsedSec);
    *out++ = ',';
    out = putCell(out, limit, power);
    return isoTimeWithOffset(moment) + ',' + std::string(text.data(), out);
}

char* putCsvRow(char* out, LocalIsoTimes& times, std::int64_t clockMs, double elapsedSec,
                std::span<const double> cells) {
    // The limit is taken from the start of the row, before `out` advances, so it marks the end of
    // the room promised by the caller: 1056 characters for one cell.
    char* const limit = out + csvRowRoom(cells.size());
    out = clockMs == kUnknownWallTimeMs
              ? std::copy(kUnknownClockTimeText.begin(), kUnknownClockTimeText.end(), out)
              : times.put(out, clockMs);
    *out++ = ',';
    out = putElapsedSeconds(out, limit, elapsedSec);
    for (const double cell : cells) {
        *out++ = ',';
        out = putCell(out, limit, cell);
    }
    return out;
}

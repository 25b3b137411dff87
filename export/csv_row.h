// SPDX-License-Identifier: MIT
// The rows of a run or a watch as CSV: "time,elapsed_s,power_<unit>", one row per reading, or a
// column per channel of a run (csv_columns.h). Pure text rules, so a CSV file with a header block
// can be built on them.
#pragma once

#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class LocalIsoTimes;

// Room one row of one cell ever needs: the widest elapsed time in fixed notation has 309 digits.
constexpr std::size_t kCsvRowMaxLength = 1024;
// Room each further cell needs: a comma and the longest shortest form of a double,
// "-2.2250738585072014e-308".
constexpr std::size_t kCsvCellMaxLength = 32;
// Room one row of `cells` cells ever needs.
constexpr std::size_t csvRowRoom(std::size_t cells) {
    return kCsvRowMaxLength + cells * kCsvCellMaxLength;
}

// The shortest text that reads back as exactly `value` ("12.345", "0.1", "1e-07", "200"), in
// the C locale whatever the process's locale is.
std::string shortestNumber(double value);
// A whole number small enough to be written out digit by digit.
bool isWholeNumber(double value);
// Every digit, a whole number written out whole: 100000 points, not 1e+05.
std::string exactNumber(double value);

// Seconds with three decimals, "1.200", rounded to the nearest millisecond.
std::string elapsedSeconds(double seconds);

// "time,elapsed_s,power_mW" for the unit symbol "mW"; no line end.
std::string csvHeaderRow(std::string_view unitSymbol);

// "2026-12-15T16:54:03.412+01:00,1.200,12.345": the moment as isoTimeWithOffset, the elapsed
// seconds as elapsedSeconds, the power as shortestNumber; no line end. A cell that is no finite
// number (NaN in memory where a channel has none in a row) is left empty: a file never says "nan"
// or "inf".
std::string csvRow(const QDateTime& moment, double elapsedSec, double power);

// What a row has for a clock time that is not known.
inline constexpr std::string_view kUnknownClockTimeText = "n/a";

// A run's row at `out`, which has room for csvRowRoom(cells.size()) characters, for a moment of
// this machine's local time given as milliseconds since the epoch, "n/a" for kUnknownWallTimeMs,
// then a cell per channel as csvRow writes its power; gives the end of what it wrote.
char* putCsvRow(char* out, LocalIsoTimes& times, std::int64_t clockMs, double elapsedSec,
                std::span<const double> cells);

// SPDX-License-Identifier: MIT
// A run as CSV that describes itself: a block of "# key: value" lines, the column row
// "time,elapsed_s," and a column per channel ("power_<unit>" for a run of one meter), and a row per
// point; UTF-8, "." as the decimal point whatever the locale, CR LF line ends. pandas
// (comment='#'), numpy and Origin read it as it is.
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CsvHeaderLine {
    std::string key;
    std::string value;
};

// One channel of a run as a column: its name (csv_columns.h) and a cell per point, NaN where the
// channel has no number in that row.
struct CsvChannel {
    std::string column;
    std::span<const double> cells;
};

// "# key: value", no line end; a line break inside a value would end the header block early, so
// it becomes a space.
std::string csvHeaderText(const CsvHeaderLine& line);
// The header block: each line's text with CR LF.
std::string csvHeaderBlock(std::span<const CsvHeaderLine> header);
// What a run's CSV starts with, its journal too: the header block and the column row of the
// channels named, with CR LF.
std::string csvTop(std::span<const CsvHeaderLine> header, std::span<const std::string> columns);

// Writes the run's points, each with its running seconds and its clock time in milliseconds since
// the epoch (shown in this machine's local time), and a cell of each channel. Throws
// EFCreateError when the file cannot be created or emptied, EWriteError when it cannot all be
// written, and std::invalid_argument when there is no channel, the channels differ in their
// number of cells or a point lacks a time.
void writeCsvFile(const QString& path, std::span<const CsvHeaderLine> header,
                  std::span<const CsvChannel> channels, std::span<const double> timesSec,
                  std::span<const std::int64_t> clockTimesMs);
// The same for a run of one meter, its column named by its unit alone: "power_mW".
void writeCsvFile(const QString& path, std::span<const CsvHeaderLine> header,
                  std::string_view unitSymbol, std::span<const double> values,
                  std::span<const double> timesSec, std::span<const std::int64_t> clockTimesMs);

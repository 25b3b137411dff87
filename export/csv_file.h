// SPDX-License-Identifier: MIT
// A run as CSV that describes itself: a block of "# key: value" lines, the column row
// "time,elapsed_s,power_<unit>", and a row per point; UTF-8, "." as the decimal point whatever the
// locale, CR LF line ends. pandas (comment='#'), numpy and Origin read it as it is.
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

// "# key: value", no line end; a line break inside a value would end the header block early, so
// it becomes a space.
std::string csvHeaderText(const CsvHeaderLine& line);
// The header block: each line's text with CR LF.
std::string csvHeaderBlock(std::span<const CsvHeaderLine> header);

// Writes the run's points, each with its running seconds and its clock time in milliseconds since
// the epoch (shown in this machine's local time). Throws EFCreateError when the file cannot be
// created or emptied, EWriteError when it cannot all be written, and std::invalid_argument when
// a point lacks a time.
void writeCsvFile(const QString& path, std::span<const CsvHeaderLine> header,
                  std::string_view unitSymbol, std::span<const double> values,
                  std::span<const double> timesSec, std::span<const std::int64_t> clockTimesMs);

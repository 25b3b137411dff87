// SPDX-License-Identifier: MIT
// A CSV's header lines as key and value pairs, which GoogleTest prints readably when they differ.
#pragma once

#include "csv_file.h"

#include <string>
#include <utility>
#include <vector>

using HeaderLines = std::vector<std::pair<std::string, std::string>>;

inline HeaderLines linesOf(const std::vector<CsvHeaderLine>& header) {
    HeaderLines lines;
    for (const CsvHeaderLine& line : header) {
        lines.emplace_back(line.key, line.value);
    }
    return lines;
}

// SPDX-License-Identifier: MIT
// The rows of a run or a watch as CSV.
#include "csv_row.h"

#include "iso_time.h"

#include <array>
#include <charconv>

std::string shortestNumber(double value) {
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return {text.data(), result.ptr};
}

std::string elapsedSeconds(double seconds) {
    std::array<char, 400> text{};
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed, 3);
    return {text.data(), result.ptr};
}

std::string csvHeaderRow(std::string_view unitSymbol) {
    return "time,elapsed_s,power_" + std::string(unitSymbol);
}

std::string csvRow(const QDateTime& moment, double elapsedSec, double power) {
    return isoTimeWithOffset(moment) + ',' + elapsedSeconds(elapsedSec) + ',' +
           shortestNumber(power);
}

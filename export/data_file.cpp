// SPDX-License-Identifier: MIT
// The data file of a run: one "x    y " line with CR LF per recorded point, no header.
#include "data_file.h"

#include "chunked_file.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

namespace {

// std::to_chars with a precision prints exactly as printf does in the "C" locale, without
// parsing a format or consulting the locale for every number, so a million lines cost little.
constexpr std::string_view kSeparator = "    ";
constexpr std::string_view kLineEnd = " \r\n";
constexpr int kSampleDecimals = 6; // "%lf"
constexpr int kSampleDigits = 6;   // "%g"
constexpr int kTimeDecimals = 2;   // "%.2f"

char* put(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

char* put(char* out, char* limit, double value, std::chars_format format, int precision) {
    return std::to_chars(out, limit, value, format, precision).ptr;
}

} // namespace

char* formatDataLine(char* out, double sample, double timeSec, std::uint16_t intervalSec) {
    char* const limit = out + kDataLineMaxLength;
    if (intervalSec != 0) {
        // Runs are bounded so that their times in whole seconds stay within signed 32 bits.
        const auto seconds = static_cast<std::int32_t>(timeSec);
        out = std::to_chars(out, limit, seconds).ptr;
        out = put(out, kSeparator);
        out = put(out, limit, sample, std::chars_format::fixed, kSampleDecimals);
    } else {
        out = put(out, limit, timeSec, std::chars_format::fixed, kTimeDecimals);
        out = put(out, kSeparator);
        out = put(out, limit, sample, std::chars_format::general, kSampleDigits);
    }
    return put(out, kLineEnd);
}

void writeDataFile(const QString& path, std::span<const double> samples,
                   std::span<const double> pointTimesSec, std::uint16_t intervalSec) {
    if (pointTimesSec.size() < samples.size()) {
        throw std::invalid_argument("a data file needs a time for each point");
    }
    ChunkedFile file(path, kDataLineMaxLength);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        file.commit(formatDataLine(file.lineStart(), samples[i], pointTimesSec[i], intervalSec));
    }
    file.close();
}

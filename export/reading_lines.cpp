// SPDX-License-Identifier: MIT
// One reading as a line of text, JSON or InfluxDB's line protocol.
#include "reading_lines.h"

#include "csv_row.h"
#include "iso_time.h"

#include <cmath>

namespace {

// A tag value of the line protocol: commas, equals signs and spaces take a backslash.
std::string influxTagValue(std::string_view value) {
    std::string escaped;
    for (const char character : value) {
        if (character == ',' || character == '=' || character == ' ') {
            escaped += '\\';
        }
        escaped += character;
    }
    return escaped;
}

// A JSON number: the shortest exact form, which JSON reads as it is (no NaN or infinity reaches
// here: the session accepts only readings inside the validity window).
std::string jsonNumber(double value) {
    return shortestNumber(value);
}

} // namespace

std::string textLine(const ReadingLine& reading) {
    return isoTimeWithOffset(reading.moment) + ' ' + shortestNumber(reading.power) + ' ' +
           std::string(reading.unitSymbol);
}

std::string jsonLine(const ReadingLine& reading) {
    // The unit symbols are plain ASCII letters: nothing to escape.
    return "{\"time\":\"" + isoTimeWithOffset(reading.moment) +
           "\",\"elapsed_s\":" + jsonNumber(std::round(reading.elapsedSec * 1000.0) / 1000.0) +
           ",\"power\":" + jsonNumber(reading.power) + ",\"unit\":\"" +
           std::string(reading.unitSymbol) + "\"}";
}

std::string influxLine(const ReadingLine& reading, std::string_view port) {
    return "laserpower,port=" + influxTagValue(port) +
           ",unit=" + influxTagValue(reading.unitSymbol) +
           " power=" + shortestNumber(reading.power) + ' ' +
           std::to_string(epochNanoseconds(reading.moment));
}

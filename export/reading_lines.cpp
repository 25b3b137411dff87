// SPDX-License-Identifier: MIT
// One reading, or the ratio of two, as a line of text, JSON, InfluxDB's line protocol or CSV.
#include "reading_lines.h"

#include "c_format.h"
#include "csv_row.h"
#include "iso_time.h"
#include "json_line.h"

#include <cmath>

namespace {

constexpr std::string_view kNoNumberText = "n/a";
constexpr std::string_view kPercentSymbol = "%";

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

// A CSV cell: quoted, its quotes doubled, when it holds a comma, a quote or a line end.
std::string csvCell(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char character : text) {
        quoted += character;
        if (character == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

// For people, four significant digits as a readout gives a figure; the machines' formats keep
// every digit.
std::string numberOrNoNumber(const std::optional<double>& value) {
    return value ? cFormat("%.4g", *value) : std::string(kNoNumberText);
}

// "2026-12-15T16:54:03.412+01:00,1.200,COM3": the cells every row of the bench's CSV starts with.
std::string csvBenchRowStart(const QDateTime& moment, double elapsedSec, std::string_view port) {
    return isoTimeWithOffset(moment) + ',' + elapsedSeconds(elapsedSec) + ',' + csvCell(port);
}

} // namespace

std::string readingText(const ReadingLine& reading) {
    const std::string power = shortestNumber(reading.power) + ' ' + std::string(reading.unitSymbol);
    return reading.port.empty() ? power : std::string(reading.port) + ' ' + power;
}

std::string textLine(const ReadingLine& reading) {
    return isoTimeWithOffset(reading.moment) + ' ' + readingText(reading);
}

std::string jsonLine(const ReadingLine& reading) {
    JsonLine line("time", isoTimeWithOffset(reading.moment));
    line.number("elapsed_s", std::round(reading.elapsedSec * 1000.0) / 1000.0);
    if (!reading.port.empty()) {
        line.text("port", reading.port);
    }
    return line.number("power", reading.power)
        .text("unit", reading.unitSymbol)
        .object()
        .toStdString();
}

std::string influxLine(const ReadingLine& reading, std::string_view port) {
    return "laserpower,port=" + influxTagValue(port) +
           ",unit=" + influxTagValue(reading.unitSymbol) +
           " power=" + shortestNumber(reading.power) + ' ' +
           std::to_string(epochNanoseconds(reading.moment));
}

std::string csvBenchHeaderRow() {
    return "time,elapsed_s,port,power,unit";
}

std::string csvBenchRow(const ReadingLine& reading) {
    return csvBenchRowStart(reading.moment, reading.elapsedSec, reading.port) + ',' +
           shortestNumber(reading.power) + ',' + std::string(reading.unitSymbol);
}

std::string ratioText(const RatioLine& ratio) {
    return std::string(ratio.name) + ' ' + numberOrNoNumber(ratio.percent) + ' ' +
           std::string(kPercentSymbol) + ' ' + numberOrNoNumber(ratio.decibels) + " dB";
}

std::string textRatioLine(const RatioLine& ratio) {
    return isoTimeWithOffset(ratio.moment) + ' ' + ratioText(ratio);
}

std::string jsonRatioLine(const RatioLine& ratio) {
    return JsonLine("time", isoTimeWithOffset(ratio.moment))
        .text("ratio", ratio.name)
        .number("percent", ratio.percent)
        .number("db", ratio.decibels)
        .object()
        .toStdString();
}

std::optional<std::string> influxRatioLine(const RatioLine& ratio) {
    std::string fields;
    if (ratio.percent) {
        fields = "percent=" + shortestNumber(*ratio.percent);
    }
    if (ratio.decibels) {
        fields += (fields.empty() ? "db=" : ",db=") + shortestNumber(*ratio.decibels);
    }
    if (fields.empty()) {
        return std::nullopt;
    }
    return "laserpower,ratio=" + influxTagValue(ratio.name) + ' ' + fields + ' ' +
           std::to_string(epochNanoseconds(ratio.moment));
}

std::string csvBenchRatioRow(const RatioLine& ratio) {
    return csvBenchRowStart(ratio.moment, ratio.elapsedSec, ratio.name) + ',' +
           (ratio.percent ? shortestNumber(*ratio.percent) : std::string()) + ',' +
           std::string(kPercentSymbol);
}

// SPDX-License-Identifier: MIT
// One reading as the line `laserpower read` or `watch` prints for it: plain text, a JSON object,
// InfluxDB's line protocol, or a CSV row of a bench of several meters; and the line of the ratio
// of two of them. Pure text rules, beside the CSV row of csv_row.h.
#pragma once

#include <QDateTime>
#include <optional>
#include <string>
#include <string_view>

struct ReadingLine {
    QDateTime moment;  // when the reading was taken, local time
    double elapsedSec; // since the watch began
    double power;      // in the meter's unit
    std::string_view unitSymbol;
    // The meter's port when several are read at once ("COM3"); empty for the one meter, whose
    // lines name none.
    std::string_view port = {};
};

// One meter's power over another's, at the numerator's reading. No number where the ratio has
// none: a denominator at or below 0 or read too long before, or a numerator at or below its zero
// for the decibels.
struct RatioLine {
    QDateTime moment;      // when the numerator's reading was taken, local time
    double elapsedSec;     // since the watch began
    std::string_view name; // "COM3/COM1"
    std::optional<double> percent;
    std::optional<double> decibels;
};

// "12.345 mW", or "COM3 12.345 mW" with a port: the reading without its time.
std::string readingText(const ReadingLine& reading);
// "2026-12-15T16:54:03.412+01:00 12.345 mW", the port after the time when there is one.
std::string textLine(const ReadingLine& reading);
// {"time":"2026-12-15T16:54:03.412+01:00","elapsed_s":1.2,"power":12.345,"unit":"mW"}, with
// "port":"COM3" before the power when there is a port.
std::string jsonLine(const ReadingLine& reading);
// "laserpower,port=COM1,unit=mW power=12.345 1797353643412000000": the port's name with the
// protocol's special characters (comma, equals sign, space) escaped.
std::string influxLine(const ReadingLine& reading, std::string_view port);

// The CSV of several meters, one row per reading, so that meters in different units share one
// column row: "time,elapsed_s,port,power,unit".
std::string csvBenchHeaderRow();
// "2026-12-15T16:54:03.412+01:00,1.200,COM3,12.345,mW"
std::string csvBenchRow(const ReadingLine& reading);

// "COM3/COM1 49.8 % -3.03 dB", "COM3/COM1 n/a % n/a dB" where there is no number.
std::string ratioText(const RatioLine& ratio);
// The same after the time: "2026-12-15T16:54:03.412+01:00 COM3/COM1 49.8 % -3.03 dB".
std::string textRatioLine(const RatioLine& ratio);
// {"time":"2026-12-15T16:54:03.412+01:00","ratio":"COM3/COM1","percent":49.8,"db":-3.03}, null
// where there is no number.
std::string jsonRatioLine(const RatioLine& ratio);
// "laserpower,ratio=COM3/COM1 percent=49.8,db=-3.03 1797353643412000000" with each field that has
// no number left out; nothing when neither has one, as the protocol takes no line without fields.
std::optional<std::string> influxRatioLine(const RatioLine& ratio);
// The ratio as a row of the bench's CSV, in percent: "...,1.200,COM3/COM1,49.8,%"; an empty power
// cell where there is no number.
std::string csvBenchRatioRow(const RatioLine& ratio);

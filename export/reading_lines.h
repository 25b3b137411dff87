// SPDX-License-Identifier: MIT
// One reading as the line `laserpower watch` prints for it: plain text, a JSON object, or
// InfluxDB's line protocol. Pure text rules, beside the CSV row of csv_row.h.
#pragma once

#include <QDateTime>
#include <string>
#include <string_view>

struct ReadingLine {
    QDateTime moment;  // when the reading was taken, local time
    double elapsedSec; // since the watch began
    double power;      // in the meter's unit
    std::string_view unitSymbol;
};

// "2026-12-15T16:54:03.412+01:00 12.345 mW"
std::string textLine(const ReadingLine& reading);
// {"time":"2026-12-15T16:54:03.412+01:00","elapsed_s":1.2,"power":12.345,"unit":"mW"}
std::string jsonLine(const ReadingLine& reading);
// "laserpower,port=COM1,unit=mW power=12.345 1797353643412000000": the port's name with the
// protocol's special characters (comma, equals sign, space) escaped.
std::string influxLine(const ReadingLine& reading, std::string_view port);

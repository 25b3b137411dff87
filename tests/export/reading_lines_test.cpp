// SPDX-License-Identifier: MIT
// The lines of read and watch on a bench of several meters: each naming its port, and the ratio
// of two meters with no number shown as each format shows none.
#include "reading_lines.h"

#include <gtest/gtest.h>

namespace reading_lines_test {
namespace {

// The fixed offset of one hour makes the expected strings hold in whatever time zone the tests
// run. 16:54:03.412+01:00 is 15:54:03.412 UTC, or 1797350043412 ms since the epoch, which the
// Influx lines below give in nanoseconds, with six more zeros.
QDateTime moment() {
    return {QDate(2026, 12, 15), QTime(16, 54, 3, 412), Qt::OffsetFromUTC, 3600};
}

TEST(BenchReadingLines, NameTheirPort) {
    struct Case {
        std::string_view port;
        const char* text;
        const char* json;
        const char* csv;
    };
    const Case cases[] = {
        {"COM3", "2026-12-15T16:54:03.412+01:00 COM3 0.1 W",
         R"({"time":"2026-12-15T16:54:03.412+01:00","elapsed_s":1.2,"port":"COM3","power":0.1,"unit":"W"})",
         "2026-12-15T16:54:03.412+01:00,1.200,COM3,0.1,W"},
        // A device path may hold what JSON and CSV must escape.
        {"/dev/serial/by-id/a \"b\",c\\d",
         "2026-12-15T16:54:03.412+01:00 /dev/serial/by-id/a \"b\",c\\d 0.1 W",
         R"({"time":"2026-12-15T16:54:03.412+01:00","elapsed_s":1.2,"port":"/dev/serial/by-id/a \"b\",c\\d","power":0.1,"unit":"W"})",
         R"(2026-12-15T16:54:03.412+01:00,1.200,"/dev/serial/by-id/a ""b"",c\d",0.1,W)"},
        {std::string_view("COM\x01", 4), "2026-12-15T16:54:03.412+01:00 COM\x01 0.1 W",
         R"({"time":"2026-12-15T16:54:03.412+01:00","elapsed_s":1.2,"port":"COM\u0001","power":0.1,"unit":"W"})",
         "2026-12-15T16:54:03.412+01:00,1.200,COM\x01,0.1,W"},
    };
    // One reading goes through three formats, so a case shows how they differ on the same numbers:
    // the 1.2 s of running time is left out of the text, stays 1.2 in JSON and becomes 1.200 in
    // CSV.
    for (const Case& c : cases) {
        const ReadingLine reading{moment(), 1.2, 0.1, "W", c.port};
        EXPECT_EQ(textLine(reading), c.text);
        EXPECT_EQ(jsonLine(reading), c.json);
        EXPECT_EQ(csvBenchRow(reading), c.csv);
    }
    // readingText gives the reading without its time. The second call leaves the port out of the
    // initializer and expects no blank in its place.
    EXPECT_EQ(readingText({moment(), 1.2, 12.5, "mW", "COM1"}), "COM1 12.5 mW");
    EXPECT_EQ(readingText({moment(), 1.2, 12.5, "mW"}), "12.5 mW");
    // The names must stand in the order in which csvBenchRow writes its cells.
    EXPECT_EQ(csvBenchHeaderRow(), "time,elapsed_s,port,power,unit");
}

TEST(BenchReadingLines, GiveTheRatioOrNoNumber) {
    struct Case {
        // Percent and decibels are empty independently of each other: a ratio of 0 is a good
        // percentage, but its logarithm does not exist.
        std::optional<double> percent;
        std::optional<double> decibels;
        const char* text;
        const char* json;
        // Empty where neither number exists, since an Influx line needs at least one field. With a
        // percent alone the line is still written and the db field is left out, while JSON keeps
        // both keys and writes null.
        std::optional<std::string> influx;
        const char* csv;
    };
    const Case cases[] = {
        {50.0, -3.0, "COM3/COM1 50 % -3 dB",
         R"({"time":"2026-12-15T16:54:03.412+01:00","ratio":"COM3/COM1","percent":50,"db":-3})",
         "laserpower,ratio=COM3/COM1 percent=50,db=-3 1797350043412000000",
         "2026-12-15T16:54:03.412+01:00,1.200,COM3/COM1,50,%"},
        // A numerator at its zero: a percent, but no decibels.
        {0.0, std::nullopt, "COM3/COM1 0 % n/a dB",
         R"({"time":"2026-12-15T16:54:03.412+01:00","ratio":"COM3/COM1","percent":0,"db":null})",
         "laserpower,ratio=COM3/COM1 percent=0 1797350043412000000",
         "2026-12-15T16:54:03.412+01:00,1.200,COM3/COM1,0,%"},
        // People read four digits; the machines' formats keep every one.
        {99.98006379585328, -0.0008659046622305587, "COM3/COM1 99.98 % -0.0008659 dB",
         R"({"time":"2026-12-15T16:54:03.412+01:00","ratio":"COM3/COM1","percent":99.98006379585328,"db":-0.0008659046622305587})",
         "laserpower,ratio=COM3/COM1 percent=99.98006379585328,db=-0.0008659046622305587 "
         "1797350043412000000",
         "2026-12-15T16:54:03.412+01:00,1.200,COM3/COM1,99.98006379585328,%"},
        {std::nullopt, std::nullopt, "COM3/COM1 n/a % n/a dB",
         R"({"time":"2026-12-15T16:54:03.412+01:00","ratio":"COM3/COM1","percent":null,"db":null})",
         std::nullopt, "2026-12-15T16:54:03.412+01:00,1.200,COM3/COM1,,%"},
    };
    for (const Case& c : cases) {
        const RatioLine ratio{moment(), 1.2, "COM3/COM1", c.percent, c.decibels};
        EXPECT_EQ(ratioText(ratio), c.text);
        // The timed line must be ratioText with the time and one blank in front, so the two cannot
        // drift apart in how they round.
        EXPECT_EQ(textRatioLine(ratio), "2026-12-15T16:54:03.412+01:00 " + std::string(c.text));
        EXPECT_EQ(jsonRatioLine(ratio), c.json);
        EXPECT_EQ(influxRatioLine(ratio), c.influx);
        EXPECT_EQ(csvBenchRatioRow(ratio), c.csv);
    }
}

} // namespace
} // namespace reading_lines_test

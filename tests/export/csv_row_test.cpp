// SPDX-License-Identifier: MIT
// The CSV rows and the reading lines of the command line, and the ISO times they carry: tables
// of cases, under a comma locale too.
#include "comma_locale.h"
#include "csv_row.h"
#include "iso_time.h"
#include "reading_lines.h"

#include <gtest/gtest.h>
#include <limits>

namespace csv_row_test {
namespace {

// The wall clock stays at 16:54:03 on 15 December 2026 whatever offset is given, so the offset
// moves the instant: moment(3600) lies one hour before moment(0). The epoch values expected
// further down depend on this.
QDateTime moment(int offsetSeconds, int msec = 412) {
    return {QDate(2026, 12, 15), QTime(16, 54, 3, msec), Qt::OffsetFromUTC, offsetSeconds};
}

TEST(IsoTimeWithOffset, GivesMillisecondsAndTheOffsetFromUtc) {
    struct Case {
        int offsetSeconds;
        int msec;
        const char* text;
    };
    // A negative offset takes hours and minutes below zero together: -(9 * 3600 + 30 * 60) is
    // -34200 seconds and reads "-09:30". Milliseconds are padded to three digits, 7 as ".007", and
    // a zero offset is written "+00:00", not "Z".
    const Case cases[] = {
        {3600, 412, "2026-12-15T16:54:03.412+01:00"},
        {0, 0, "2026-12-15T16:54:03.000+00:00"},
        {-5 * 3600, 7, "2026-12-15T16:54:03.007-05:00"},
        {5 * 3600 + 1800, 999, "2026-12-15T16:54:03.999+05:30"},
        {-(9 * 3600 + 30 * 60), 50, "2026-12-15T16:54:03.050-09:30"},
        {14 * 3600, 1, "2026-12-15T16:54:03.001+14:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isoTimeWithOffset(moment(c.offsetSeconds, c.msec)), c.text) << c.text;
    }
}

TEST(IsoTimeWithOffset, ShowsLocalTimeWithTheLocalOffset) {
    const QDateTime local = QDateTime::currentDateTime();
    const std::string text = isoTimeWithOffset(local);
    // Ten characters of date, the T, twelve of time and six of offset make 29.
    ASSERT_EQ(text.size(), 29U) << text;
    // Qt's own parser reads the text back and the instants are compared, so the test does not
    // depend on the time zone of the machine.
    const QDateTime back = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    EXPECT_EQ(back.toMSecsSinceEpoch(), local.toMSecsSinceEpoch()) << text;
}

TEST(ParseIsoTimeWithOffset, ReadsBackEveryMomentAndOffsetItWasWrittenWith) {
    const int offsets[] = {0, 3600, -5 * 3600, 5 * 3600 + 1800, -(9 * 3600 + 30 * 60), 14 * 3600};
    // From before the epoch to the last year of four digits, in steps that land on other days,
    // seconds and milliseconds each time.
    const std::int64_t first = QDateTime(QDate(1, 1, 2), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // Both ends stay a day inside the years 1 to 9999, because an offset of +14:00 or -09:30 would
    // otherwise carry the local date out of them.
    const std::int64_t last =
        QDateTime(QDate(9999, 12, 30), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (const int offset : offsets) {
        // The step is about 400,091 days, or 1,095 years, so each offset gets ten moments. The
        // first two lie before 1970, where the milliseconds are negative but must still split into
        // a date and a time of day that counts forwards.
        for (std::int64_t ms = first; ms < last; ms += 34'567'890'123'457LL) {
            const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset);
            const std::string text = isoTimeWithOffset(when);
            const std::optional<IsoMoment> back = parseIsoTimeWithOffset(text);
            // This has to be fatal, since the next lines dereference the optional.
            ASSERT_TRUE(back) << text;
            EXPECT_EQ(back->msSinceEpoch, ms) << text;
            EXPECT_EQ(back->offsetSeconds, offset) << text;
        }
    }
    // One hour behind UTC, 23:59:59.999 is 00:59:59.999 UTC on the next day, so the conversion has
    // to step over the leap day into March. The year 2000 has that day because 400 divides it;
    // 1900, in the table below, does not.
    const std::optional<IsoMoment> leapDay =
        parseIsoTimeWithOffset("2000-02-29T23:59:59.999-01:00");
    ASSERT_TRUE(leapDay);
    EXPECT_EQ(leapDay->msSinceEpoch,
              QDateTime(QDate(2000, 3, 1), QTime(0, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch());
}

TEST(ParseIsoTimeWithOffset, RefusesAnyOtherText) {
    // Only the first three have a wrong length. The others have the full 29 characters, the one
    // with Z being padded with spaces, so a check of the length alone would let them through.
    const char* texts[] = {
        "",
        "2026-12-15T16:54:03.412+01:0",   // one digit short
        "2026-12-15T16:54:03.412+01:000", // one too many
        "2026-12-15 16:54:03.412+01:00",  // no T
        "2026-12-15T16:54:03,412+01:00",  // a comma for the point
        "2026-12-15T16:54:03.412Z     ",  // Z for UTC
        "2026-13-15T16:54:03.412+01:00",  // month 13
        "2026-02-29T16:54:03.412+01:00",  // no leap year
        "1900-02-29T16:54:03.412+01:00",  // nor is a century
        "2026-04-31T16:54:03.412+01:00",  // April has 30 days
        "2026-12-00T16:54:03.412+01:00",  // day 0
        "2026-12-15T24:00:00.000+01:00",  // hour 24
        "2026-12-15T16:60:03.412+01:00",  // minute 60
        "2026-12-15T16:54:60.412+01:00",  // a leap second, which no clock here gives
        "2026-12-15T16:54:03.412+24:00",  // an offset of a day
        "2026-12-15T16:54:03.412+01:60",  // 60 minutes of offset
        "2026-12-15T16:54:03.4a2+01:00",  // a letter among the digits
        "-026-12-15T16:54:03.412+01:00",  // a sign for the year
        "2026-12-15T16:54:03.412 01:00",  // no sign before the offset
    };
    for (const char* text : texts) {
        EXPECT_FALSE(parseIsoTimeWithOffset(text)) << text;
    }
}

TEST(EpochNanoseconds, AreTheMillisecondsSinceTheEpochTimesAMillion) {
    EXPECT_EQ(epochNanoseconds(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)), 0);
    // About 1.8e18 nanoseconds fit a signed 64-bit number, which ends near 9.2e18. The last six
    // digits are zero because QDateTime holds nothing finer than milliseconds.
    EXPECT_EQ(epochNanoseconds(moment(3600)), 1797350043412000000LL);
    EXPECT_EQ(epochNanoseconds(moment(0)), 1797353643412000000LL);
}

TEST(ShortestNumber, ReadsBackExactly) {
    struct Case {
        double value;
        const char* text;
    };
    // The text has just enough digits to give the same double again: one for 0.1, sixteen for a
    // third. Six significant digits, the default of printf's %g, would lose the half of 123456.5.
    const Case cases[] = {
        {12.345, "12.345"},
        {200.0, "200"},
        {0.1, "0.1"},
        {-0.8, "-0.8"},
        {1e-07, "1e-07"},
        {0.0, "0"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456.5, "123456.5"},
        {1e21, "1e+21"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortestNumber(c.value), c.text) << c.text;
    }
    const double largest = std::numeric_limits<double>::max();
    // If the text were rounded up to fewer digits, it would lie beyond the range of double and
    // std::stod would throw.
    EXPECT_EQ(std::stod(shortestNumber(largest)), largest);
}

TEST(ElapsedSeconds, HasThreeDecimals) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Values are rounded, not cut: 0.0005 is stored slightly above the half and gives 0.001, and
    // 59.9996 carries over to 60.000. Seconds are not split into minutes or hours, so a day stays
    // 86400.
    const Case cases[] = {
        {0.0, "0.000"},      {1.2, "1.200"},          {0.4004, "0.400"},   {0.0005, "0.001"},
        {59.9996, "60.000"}, {86400.25, "86400.250"}, {12.3456, "12.346"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(elapsedSeconds(c.seconds), c.text) << c.seconds;
    }
}

TEST(CsvRow, IsTimeElapsedAndPower) {
    EXPECT_EQ(csvHeaderRow("mW"), "time,elapsed_s,power_mW");
    EXPECT_EQ(csvHeaderRow("W"), "time,elapsed_s,power_W");
    // The unit stands in the header alone. Elapsed time has a fixed three decimals, while the
    // power takes its shortest form.
    EXPECT_EQ(csvRow(moment(3600), 1.2, 12.345), "2026-12-15T16:54:03.412+01:00,1.200,12.345");
    EXPECT_EQ(csvRow(moment(-3600, 0), 0.0, 0.2), "2026-12-15T16:54:03.000-01:00,0.000,0.2");
}

TEST(CsvRow, KeepsItsPointsUnderACommaLocale) {
    // The object needs a name to last until the end of the test. A decimal comma would do more
    // than look wrong here: "12,345" would read as two CSV fields.
    const CommaLocale commaLocale;
    EXPECT_EQ(csvRow(moment(3600), 1.2, 12.345), "2026-12-15T16:54:03.412+01:00,1.200,12.345");
    EXPECT_EQ(textLine({moment(3600), 1.2, 12.5, "mW"}), "2026-12-15T16:54:03.412+01:00 12.5 mW");
}

TEST(ReadingLines, ReadAsTheCommandLinePrintsThem) {
    const ReadingLine reading{moment(3600), 1.2, 12.345, "mW"};
    EXPECT_EQ(textLine(reading), "2026-12-15T16:54:03.412+01:00 12.345 mW");
    EXPECT_EQ(jsonLine(reading), "{\"time\":\"2026-12-15T16:54:03.412+01:00\",\"elapsed_s\":1.2,"
                                 "\"power\":12.345,\"unit\":\"mW\"}");
    EXPECT_EQ(influxLine(reading, "COM1"),
              "laserpower,port=COM1,unit=mW power=12.345 1797350043412000000");
    // Elapsed time is rounded to milliseconds and then loses its trailing zeros, so 0.40049
    // becomes 0.4 where the CSV row would have 0.400.
    EXPECT_EQ(jsonLine({moment(0), 0.40049, 0.2, "W"}),
              "{\"time\":\"2026-12-15T16:54:03.412+00:00\",\"elapsed_s\":0.4,\"power\":0.2,"
              "\"unit\":\"W\"}");
    // Spaces, commas and equals signs separate the parts of an Influx line, so inside a tag value
    // each gets a backslash; slashes and hyphens stay as they are.
    EXPECT_EQ(influxLine({moment(0), 0.0, 0.2, "W"}, "/dev/serial/by-id/usb a,b=c"),
              "laserpower,port=/dev/serial/by-id/usb\\ a\\,b\\=c,unit=W power=0.2 "
              "1797353643412000000");
}

} // namespace
} // namespace csv_row_test

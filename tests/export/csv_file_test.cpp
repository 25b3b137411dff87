// SPDX-License-Identifier: MIT
// A run's CSV: the header block, the column row in the meter's unit or a column per channel and
// the rows byte for byte, an empty cell where a channel has no number, the local time of each row
// across the changes of a time zone's offset, and files that cannot be written.
#include "csv_file.h"

#include "clock.h"
#include "comma_locale.h"
#include "exceptions.h"
#include "file_size_limit.h"
#include "iso_time.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace csv_file_test {
namespace {

class CsvFile : public testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    static std::string contents(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll().toStdString();
    }

    QTemporaryDir m_dir;
};

// Runs the test's body in the given time zone, and puts the machine's own back after it.
class InTimeZone {
public:
    explicit InTimeZone(const char* zone)
        : m_saved(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~InTimeZone() {
        if (m_had) {
            qputenv("TZ", m_saved);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    InTimeZone(const InTimeZone&) = delete;
    InTimeZone& operator=(const InTimeZone&) = delete;

private:
    QByteArray m_saved;
    bool m_had;
};

const std::vector<CsvHeaderLine> kHeader{{"program", "laserpower 1.0"}, {"unit", "mW"}};

TEST_F(CsvFile, WritesTheHeaderBlockTheColumnsAndARowPerPoint) {
    InTimeZone berlin("Europe/Berlin");
    const QString file = path("run.csv");
    // 2026-12-15 16:54:03.412 in Berlin, then 1.2 s and (after a pause) 62.25 s later.
    const std::int64_t start =
        QDateTime(QDate(2026, 12, 15), QTime(16, 54, 3, 412)).toMSecsSinceEpoch();
    const std::vector<double> values{12.345, 0.1, 200.0};
    const std::vector<double> times{0.0, 1.2, 2.0};
    const std::vector<std::int64_t> clock{start, start + 1'200, start + 62'250};
    CommaLocale comma;
    writeCsvFile(file, kHeader, "mW", values, times, clock);
    EXPECT_EQ(contents(file), "# program: laserpower 1.0\r\n"
                              "# unit: mW\r\n"
                              "time,elapsed_s,power_mW\r\n"
                              "2026-12-15T16:54:03.412+01:00,0.000,12.345\r\n"
                              "2026-12-15T16:54:04.612+01:00,1.200,0.1\r\n"
                              "2026-12-15T16:55:05.662+01:00,2.000,200\r\n");
}

TEST_F(CsvFile, WritesAColumnPerChannelAndAnEmptyCellWhereOneHasNoNumber) {
    InTimeZone utc("UTC");
    const QString file = path("bench.csv");
    const std::int64_t start =
        QDateTime(QDate(2026, 12, 15), QTime(16, 54, 3, 412), Qt::UTC).toMSecsSinceEpoch();
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const std::vector<double> first{12.5, 12.75, kNone};
    const std::vector<double> second{0.005, kNone, -kInfinity};
    const std::vector<double> ratio{40.0, kNone, kInfinity};
    const CsvChannel channels[] = {
        {"power_COM1_mW", first}, {"power_COM3_W", second}, {"ratio_COM3_COM1_pct", ratio}};
    const std::vector<CsvHeaderLine> header{{"power_COM1_mW.unit", "mW"}, {"ratio", "COM3/COM1"}};
    writeCsvFile(file, header, channels, std::vector<double>{0.0, 1.0, 2.0},
                 std::vector<std::int64_t>{start, start + 1'000, start + 2'000});
    // No cell says "nan" or "inf": a channel without a number in a row has an empty cell.
    EXPECT_EQ(contents(file), "# power_COM1_mW.unit: mW\r\n"
                              "# ratio: COM3/COM1\r\n"
                              "time,elapsed_s,power_COM1_mW,power_COM3_W,ratio_COM3_COM1_pct\r\n"
                              "2026-12-15T16:54:03.412+00:00,0.000,12.5,0.005,40\r\n"
                              "2026-12-15T16:54:04.412+00:00,1.000,12.75,,\r\n"
                              "2026-12-15T16:54:05.412+00:00,2.000,,,\r\n");
}

TEST_F(CsvFile, RefusesChannelsThatDoNotMakeATable) {
    const std::vector<double> three(3, 1.0);
    const std::vector<double> two(2, 1.0);
    const std::vector<std::int64_t> clock(3, 0);
    const struct {
        const char* what;
        std::vector<CsvChannel> channels;
    } cases[] = {
        {"no channel", {}},
        {"channels of different lengths", {{"power_COM1_mW", three}, {"power_COM2_mW", two}}},
        {"more points than times", {{"power_COM1_mW", three}, {"power_COM2_mW", three}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(
            writeCsvFile(path("table.csv"), kHeader, c.channels, two, std::span(clock).first(2)),
            std::invalid_argument);
        EXPECT_FALSE(QFile::exists(path("table.csv")));
    }
}

TEST_F(CsvFile, AnEmptyRunInWattsHasItsHeaderAndColumnsOnly) {
    const QString file = path("empty.csv");
    writeCsvFile(file, {}, "W", {}, {}, {});
    EXPECT_EQ(contents(file), "time,elapsed_s,power_W\r\n");
}

TEST_F(CsvFile, APointWithoutAClockTimeSaysSo) {
    // A run read back from a data file, which kept no clock times.
    const QString file = path("from-data-file.csv");
    const std::vector<std::int64_t> unknown(2, kUnknownWallTimeMs);
    writeCsvFile(file, kHeader, "mW", std::vector<double>{1.5, 1.25},
                 std::vector<double>{0.0, 60.0}, unknown);
    EXPECT_EQ(contents(file), "# program: laserpower 1.0\r\n"
                              "# unit: mW\r\n"
                              "time,elapsed_s,power_mW\r\n"
                              "n/a,0.000,1.5\r\n"
                              "n/a,60.000,1.25\r\n");
}

TEST_F(CsvFile, ALineBreakInAHeaderValueCannotEndTheBlock) {
    const std::vector<CsvHeaderLine> header{{"port", "COM1\r\n/dev/ttyUSB0"}};
    EXPECT_EQ(csvHeaderBlock(header), "# port: COM1  /dev/ttyUSB0\r\n");
}

TEST(LocalIsoTimes, AgreeWithTheDateObjectsAcrossEveryChangeOfOffset) {
    // Zones that move by an hour, by half an hour (Lord Howe Island) and not at all, and one
    // with a quarter-hour offset.
    for (const char* zone :
         {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu", "UTC"}) {
        SCOPED_TRACE(zone);
        InTimeZone inZone(zone);
        LocalIsoTimes times;
        const std::int64_t from =
            QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        // A year in steps of a little under seven minutes, so each step lands on other seconds.
        for (std::int64_t ms = from; ms < from + 366LL * 86'400'000; ms += 409'537) {
            char text[kIsoTimeLength];
            const std::string fast(text, times.put(text, ms));
            const std::string expected = isoTimeWithOffset(QDateTime::fromMSecsSinceEpoch(ms));
            ASSERT_EQ(fast, expected) << ms;
        }
    }
}

TEST(LocalIsoTimes, ReachBackBeforeTheEpochAndForwardToTheLastYearOfFourDigits) {
    InTimeZone utc("UTC");
    LocalIsoTimes times;
    const struct {
        QDateTime moment;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
         "1969-12-31T23:59:59.999+00:00"},
        {QDateTime(QDate(2000, 2, 29), QTime(12, 0), Qt::UTC), "2000-02-29T12:00:00.000+00:00"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 1), Qt::UTC),
         "9999-12-31T23:59:59.001+00:00"},
    };
    for (const auto& c : cases) {
        char text[kIsoTimeLength];
        EXPECT_EQ(std::string(text, times.put(text, c.moment.toMSecsSinceEpoch())), c.text);
    }
}

TEST_F(CsvFile, AFileThatCannotBeWrittenSaysSoAndAFolderIsNoFile) {
    const std::vector<double> values(100'000, 200.8);
    const std::vector<double> times(values.size(), 0.4);
    const std::vector<std::int64_t> clock(values.size(), 0);
    EXPECT_THROW(writeCsvFile(m_dir.path(), kHeader, "mW", values, times, clock), EFCreateError);
    FileSizeLimit fullDisk(4096);
    EXPECT_THROW(writeCsvFile(path("full.csv"), kHeader, "mW", values, times, clock), EWriteError);
}

} // namespace
} // namespace csv_file_test

// SPDX-License-Identifier: MIT
// Reading a saved run back: files the program writes, of one channel or several, read back exactly
// and write again byte for byte, a journal's torn last line is left out, and damaged files are
// refused at their line.
#include "saved_run.h"

#include "address_space_cap.h"
#include "c_format.h"
#include "comma_locale.h"
#include "csv_file.h"
#include "csv_row.h"
#include "data_file.h"
#include "iso_time.h"
#include "journal_folder.h"
#include "power_unit_printer.h"
#include "qt_printers.h"
#include "run_journal.h"

#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace saved_run_test {
namespace {

// A bound on points well above what the tests using it read, so that they are not refused for
// their size.
constexpr std::int64_t kRoomy = 1'000'000;
// The most channels a run has, as the program gives them: eight meters and a ratio.
constexpr std::size_t kMostChannels = 9;
// Local time with milliseconds. isoTimeWithOffset writes it with its offset into the header, from
// which the same instant must be read back.
const QDateTime kStartedAt(QDate(2026, 12, 15), QTime(16, 54, 3, 412));
const std::int64_t kStartedMs = kStartedAt.toMSecsSinceEpoch();

// Each test gets a new, empty temporary folder from its own fixture object. The helpers put bytes
// there unchanged, so a test decides about line ends, torn lines and invalid characters itself.
class SavedRunFile : public testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    // Opening with WriteOnly empties a file that is already there. A failed ASSERT returns from
    // this helper and marks the test failed, but the test body goes on after the call.
    void write(const QString& path, std::string_view bytes) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes.data(), qsizetype(bytes.size())), qsizetype(bytes.size()));
    }

    // Adds to what the file holds, so bytes from several calls pile up.
    void append(const QString& path, std::string_view bytes) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(bytes.data(), qsizetype(bytes.size())), qsizetype(bytes.size()));
    }

    QTemporaryDir m_dir;
};

// A run as the recorder keeps it: readings with all their digits anywhere in the meter's window,
// times at the interval with a gap an outage left, and clock times with a pause in them.
struct RecordedRun {
    // The three vectors run side by side: index i is the same point in each, so they must keep the
    // same length.
    std::vector<double> values;
    std::vector<double> timesSec;
    std::vector<std::int64_t> clockTimesMs;
};

RecordedRun recordedRun(std::size_t count, double secondsApart) {
    // The seed is fixed, so the engine gives the same sequence in every run of the tests and a
    // failure can be repeated.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> reading(-100.0, 9999.0);
    RecordedRun run;
    for (std::size_t i = 0; i < count; ++i) {
        // The second half is due three steps later, which leaves the gap. With 2000 points 0.4 s
        // apart, point 999 is due at 399.6 s and point 1000 at 401.2 s, since it takes step 1003.
        const std::size_t due = i < count / 2 ? i : i + 3;
        // 0.1 has no exact binary form and -0.0 equals 0.0 in a plain comparison, so both are
        // placed on purpose among the random readings. Neither would turn up there reliably.
        run.values.push_back(i == 1 ? 0.1 : i == 2 ? -0.0 : reading(random));
        run.timesSec.push_back(static_cast<double>(due) * secondsApart);
        // The clock follows the running time rounded to the millisecond. Past the first third it
        // is 90 s further ahead, from point 667 on with 2000 points, so a reader that worked out
        // clock times from running times would be caught.
        run.clockTimesMs.push_back(kStartedMs + std::llround(run.timesSec.back() * 1000) +
                                   (i > count / 3 ? 90'000 : 0));
    }
    return run;
}

std::vector<CsvHeaderLine> savedHeader(std::string_view unit, std::size_t points) {
    // The port holds a character outside ASCII, which must survive the way through QString and
    // back. An interval of 0 means that each reading is a point, and n/a stands for a mean that
    // was not known.
    return {{"program", "laserpower 0.1"},
            {"port", "COM3 /dev/ttyUSB0 /dev/serial/by-id/usb-FTDI_µ-if00"},
            {"unit", std::string(unit)},
            {"gain", "1.25"},
            {"interval_s", "0"},
            {"started", isoTimeWithOffset(kStartedAt)},
            {"ended", isoTimeWithOffset(kStartedAt.addSecs(3600))},
            {"points", std::to_string(points)},
            {"mean", "n/a"},
            // A byte order mark inside a line is a character like any other, kept as written.
            {"\xEF\xBB\xBFnote", "\xEF\xBB\xBFkept"}};
}

// Turns the header lines back into what writeCsvFile takes, in the order they were read. Both
// order and full keys matter, because the tests compare the file written again byte by byte.
std::vector<CsvHeaderLine> headerAsRead(const SavedRun& run) {
    std::vector<CsvHeaderLine> header;
    for (const auto& [key, value] : run.header) {
        header.push_back({key.toStdString(), value.toStdString()});
    }
    return header;
}

TEST_F(SavedRunFile, ACsvWithTimesReadsBackExactlyAndWritesAgainByteForByte) {
    // Lives to the end of the test, so both writes and the read between them take place under it.
    const CommaLocale commaLocale;
    const RecordedRun recorded = recordedRun(2000, 0.4);
    const QString original = path(QStringLiteral("run.csv"));
    writeCsvFile(original, savedHeader("W", recorded.values.size()), "W", recorded.values,
                 recorded.timesSec, recorded.clockTimesMs);

    const SavedRun run = readSavedRun(original, kRoomy, kMostChannels);
    EXPECT_EQ(run.form, SavedRunForm::CsvWithTimes);
    ASSERT_EQ(run.channels.size(), 1U);
    const SavedChannel& channel = run.channels.front();
    ASSERT_EQ(channel.values.size(), recorded.values.size());
    for (std::size_t i = 0; i < channel.values.size(); ++i) {
        // Compares the bits rather than the values: == would take 0.0 for the -0.0 at point 2 and
        // let a lost sign pass.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(channel.values[i]),
                  std::bit_cast<std::uint64_t>(recorded.values[i]))
            << "point " << i;
        // The running time is written to the millisecond, and reads back as written.
        ASSERT_EQ(elapsedSeconds(run.timesSec[i]), elapsedSeconds(recorded.timesSec[i]));
    }
    // These can be compared exactly, since the file gives clock times to the millisecond and that
    // is how they are stored.
    EXPECT_EQ(run.clockTimesMs, recorded.clockTimesMs);
    EXPECT_EQ(channel.unit, PowerUnit::Watt);
    EXPECT_EQ(channel.column, "power_W");
    EXPECT_EQ(run.intervalSec, 0);
    EXPECT_EQ(channel.port, QStringLiteral("COM3 /dev/ttyUSB0 /dev/serial/by-id/usb-FTDI_µ-if00"));
    EXPECT_EQ(run.startedAt, kStartedAt);
    EXPECT_EQ(run.endedAt, kStartedAt.addSecs(3600));
    EXPECT_EQ(run.headerValue(u"gain"), QStringLiteral("1.25"));
    EXPECT_EQ(run.headerValue(u"mean"), QStringLiteral("n/a"));
    // A key the header does not have gives an empty optional, unlike the mean above, which is
    // there and reads n/a.
    EXPECT_FALSE(run.headerValue(u"zero_offset"));
    EXPECT_FALSE(run.tornLastLineDropped);

    const QString again = path(QStringLiteral("again.csv"));
    // The unit, values, times and header come from what was read, so whatever the reader lost or
    // altered would show in the bytes.
    writeCsvFile(again, headerAsRead(run), unitSymbol(*channel.unit), channel.values, run.timesSec,
                 run.clockTimesMs);
    EXPECT_EQ(contents(again), contents(original));
}

// Bit for bit, an empty cell (NaN) matching an empty cell.
bool sameCells(const std::vector<double>& read, const std::vector<double>& written) {
    // The lengths are compared first, as std::equal with three iterators takes the second range to
    // be at least as long as the first. The bits tell -0.0 from 0.0, while NaNs match whatever
    // bits they carry.
    return read.size() == written.size() &&
           std::equal(read.begin(), read.end(), written.begin(), [](double a, double b) {
               return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
                      (std::isnan(a) && std::isnan(b));
           });
}

TEST_F(SavedRunFile, ACsvOfSeveralChannelsReadsBackIntoThemAndWritesAgainByteForByte) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    // Two meters, the second in watts, and their ratio; a row the second meter gave nothing for,
    // and one where the ratio has no number though both meters read.
    const std::vector<double> first{10.0, 11.25, 12.5, -0.0};
    // In watts, against the milliwatts of the first meter: 0.005 W to 10 mW is the 50 percent of
    // the first ratio, and 0.006 W to 12.5 mW the 48 percent of the third.
    const std::vector<double> second{0.005, kNone, 0.006, 0.0055};
    // The ratio is empty in the second row because the second meter is, and in the last because
    // the first meter reads zero there and cannot be divided by.
    const std::vector<double> ratio{50.0, kNone, 48.0, kNone};
    // Steps 0, 1, 2 and 4 of a grid of one second: step 3 has no row at all, which is something
    // other than a row with an empty cell.
    const std::vector<double> times{0.0, 1.0, 2.0, 4.0};
    const std::vector<std::int64_t> clock{kStartedMs, kStartedMs + 1'000, kStartedMs + 2'000,
                                          kStartedMs + 4'000};
    // A key that starts with a column's name and a dot belongs to that channel, and the others
    // belong to the whole run. The first meter states its missed points itself, while the second
    // does not and has to have them counted.
    const std::vector<CsvHeaderLine> header{
        {"program", "laserpower 0.2"},
        {"power_COM1_mW.port", "COM1 /dev/ttyUSB0"},
        {"power_COM1_mW.unit", "mW"},
        {"power_COM1_mW.gain", "1.25"},
        {"power_COM3_W.port", "COM3 /dev/ttyUSB1"},
        {"power_COM3_W.unit", "W"},
        {"ratio", "COM3/COM1"},
        {"interval_s", "1"},
        {"started", isoTimeWithOffset(kStartedAt)},
        {"points", "4"},
        {"power_COM1_mW.points_missed", "1"},
        {"power_COM3_W.mean", "0.0055"},
    };
    // The channels view the vectors above, and their order here is the order of the columns in the
    // file.
    const CsvChannel written[] = {
        {"power_COM1_mW", first}, {"power_COM3_W", second}, {"ratio_COM3_COM1_pct", ratio}};
    const QString original = path(QStringLiteral("bench.csv"));
    writeCsvFile(original, header, written, times, clock);

    const SavedRun run = readSavedRun(original, kRoomy, kMostChannels);
    ASSERT_EQ(run.channels.size(), 3U);
    EXPECT_EQ(run.timesSec, times);
    EXPECT_EQ(run.clockTimesMs, clock);
    EXPECT_EQ(run.intervalSec, 1);
    EXPECT_EQ(run.ratio, QStringLiteral("COM3/COM1"));
    using Lines = std::vector<std::pair<QString, QString>>;
    const struct {
        const char* column;
        ChannelKind kind;
        std::optional<PowerUnit> unit;
        const char* portName;
        const char* port;
        // A reference to one of the vectors above, so the expected cells are the ones that were
        // written, not a second copy of the numbers.
        const std::vector<double>& values;
        Lines header;
        std::int64_t missed;
    } expected[] = {
        {"power_COM1_mW",
         ChannelKind::Power,
         PowerUnit::Milliwatt,
         "COM1",
         "COM1 /dev/ttyUSB0",
         first,
         {{"port", "COM1 /dev/ttyUSB0"}, {"unit", "mW"}, {"gain", "1.25"}, {"points_missed", "1"}},
         1},
        // No count of its own: the row it has no number in.
        {"power_COM3_W",
         ChannelKind::Power,
         PowerUnit::Watt,
         "COM3",
         "COM3 /dev/ttyUSB1",
         second,
         {{"port", "COM3 /dev/ttyUSB1"}, {"unit", "W"}, {"mean", "0.0055"}},
         1 + 1},
        {"ratio_COM3_COM1_pct", ChannelKind::Ratio, std::nullopt, "", "", ratio, {}, 1 + 2},
    };
    for (std::size_t i = 0; i < run.channels.size(); ++i) {
        const SavedChannel& channel = run.channels[i];
        SCOPED_TRACE(expected[i].column);
        EXPECT_EQ(channel.column, expected[i].column);
        EXPECT_EQ(channel.kind, expected[i].kind);
        EXPECT_EQ(channel.unit, expected[i].unit);
        EXPECT_EQ(channel.portName, QString::fromLatin1(expected[i].portName));
        EXPECT_EQ(channel.port, QString::fromLatin1(expected[i].port));
        EXPECT_TRUE(sameCells(channel.values, expected[i].values));
        // Each channel gets its own lines with the column's name and the dot taken off, in the
        // order of the file. The ratio has none.
        EXPECT_EQ(channel.header, expected[i].header);
        // Point 3 of the grid at 1 s was not stored for any meter.
        EXPECT_EQ(run.missedPoints(i), expected[i].missed);
    }
    // The gain belongs to the first meter alone, so asking the second for it gives nothing rather
    // than the other's value.
    EXPECT_EQ(run.channelHeaderValue(0, "gain"), QStringLiteral("1.25"));
    EXPECT_FALSE(run.channelHeaderValue(1, "gain"));

    // Views of the values in run, which must stay alive until the copy is written.
    std::vector<CsvChannel> again;
    for (const SavedChannel& channel : run.channels) {
        again.push_back({channel.column, channel.values});
    }
    const QString copy = path(QStringLiteral("again.csv"));
    // run.header still holds the channels' lines with their full keys and in their old places.
    // Without that the second file could not match the first.
    writeCsvFile(copy, headerAsRead(run), again, run.timesSec, run.clockTimesMs);
    EXPECT_EQ(contents(copy), contents(original));
}

TEST_F(SavedRunFile, TheRowsAWatchPrintsReadWithoutAHeader) {
    const QString file = path(QStringLiteral("watch.csv"));
    // Lines that end in a bare LF and no header lines at all, in place of the CRLF and header of a
    // saved run.
    write(file, "time,elapsed_s,power_mW\n"
                "2026-12-15T16:54:03.412+01:00,0.000,12.5\n"
                "2026-12-15T16:54:03.812+01:00,0.400,12.25\n");
    const SavedRun run = readSavedRun(file, kRoomy, kMostChannels);
    EXPECT_EQ(run.channels.at(0).values, (std::vector<double>{12.5, 12.25}));
    EXPECT_EQ(run.timesSec, (std::vector<double>{0.0, 0.4}));
    // The first is 15:54:03.412 UTC in milliseconds since the epoch, so the offset of one hour has
    // been taken off. The second is 400 ms later.
    EXPECT_EQ(run.clockTimesMs, (std::vector<std::int64_t>{1'797'350'043'412, 1'797'350'043'812}));
    // With no header to name the unit, it comes from the column power_mW.
    EXPECT_EQ(run.channels.at(0).unit, PowerUnit::Milliwatt);
    // Without an interval_s line the interval is 0.
    EXPECT_EQ(run.intervalSec, 0);
    EXPECT_TRUE(run.header.empty());
    EXPECT_FALSE(run.startedAt);
}

TEST_F(SavedRunFile, AJournalCutByACrashKeepsItsWholeRowsAndLeavesOutTheTornOne) {
    const std::vector<CsvHeaderLine> header{{"unit", "mW"}, {"interval_s", "60"}};
    // The top is put together as a file would have it: header lines, column row and a line end. It
    // has no points line, as a journal cannot know how many points will come.
    const std::string top = csvHeaderBlock(header) + csvHeaderRow("mW") + "\r\n";
    RunJournal journal;
    journal.create(m_dir.path(), kStartedAt, Clock::TimePoint{}, top);
    const QString journalPath = journal.path();
    journal.append(12.5, 0.0, kStartedMs, Clock::TimePoint{});
    journal.append(12.75, 60.0, kStartedMs + 60'000, Clock::TimePoint{});
    // Closed before the bytes of a crash are added to the same file. The rows can be read right
    // after close, without a wait for the sync.
    journal.close();

    const SavedRun whole = readSavedRun(journalPath, kRoomy, kMostChannels);
    EXPECT_EQ(whole.channels.at(0).values, (std::vector<double>{12.5, 12.75}));
    EXPECT_EQ(whole.intervalSec, 60);
    EXPECT_FALSE(whole.tornLastLineDropped);
    // A crash in the middle of the third row's write, however far it got.
    for (const std::string_view torn : {"2", "2026-12-15T16:56:03.412+01:00,120.000,1", "\r"}) {
        SCOPED_TRACE(std::string(torn));
        // The pieces pile up on one last line: first 2, then
        // 22026-12-15T16:56:03.412+01:00,120.000,1 and in the end the same with a CR. A CR without
        // its LF still leaves the line torn.
        append(journalPath, torn);
        const SavedRun run = readSavedRun(journalPath, kRoomy, kMostChannels);
        EXPECT_EQ(run.channels.at(0).values, whole.channels.at(0).values);
        EXPECT_EQ(run.timesSec, whole.timesSec);
        EXPECT_TRUE(run.tornLastLineDropped);
    }
}

TEST_F(SavedRunFile, OnlyAFileWrittenPointByPointMayEndInATornLine) {
    // Breaks off inside the running time and has no line end.
    const std::string torn = "2026-12-15T16:54:04.412+01:00,1.0";
    const std::string rows = "time,elapsed_s,power_mW\r\n2026-12-15T16:54:03.412+01:00,0.000,1\r\n";
    struct Case {
        const char* name;
        std::string content;
        // Whether the torn line is left out and the rest read, or the whole file refused.
        bool dropped;
    };
    // A torn end may be dropped only where the file shows that it was written as the run went. For
    // a CSV the sign against it is a points line in the header. For a data file the sign for it is
    // a journal's name, with or without a number at its end. A file that was written whole and
    // ends in a torn line has lost something, so it is refused.
    const Case cases[] = {
        // A CSV written whole counts its points; one printed as the run went does not.
        {"saved.csv", "# points: 2\r\n" + rows + torn, false},
        {"printed.csv", "# unit: mW\r\n" + rows + torn, true},
        // A data file says nothing of itself: only a journal's name tells.
        {"saved.txt", "0    1.000000 \r\n1    1.0", false},
        {"run-20261215-165403.txt", "0    1.000000 \r\n1    1.0", true},
        {"run-20261215-165403-2.txt", "0    1.000000 \r\n1    1.0", true},
        // Nothing is left of a file whose only line is torn.
        {"run-20261215-165403-3.txt", "0    1.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name on the disk is part of the case, since readSavedRun judges by it.
        const QString file = path(QString::fromLatin1(c.name));
        write(file, c.content);
        if (c.dropped) {
            const SavedRun run = readSavedRun(file, kRoomy, kMostChannels);
            // The whole row before the tear is kept, so one value of 1 is left in each of these
            // files.
            EXPECT_EQ(run.channels.at(0).values, std::vector<double>{1.0});
            EXPECT_TRUE(run.tornLastLineDropped);
        } else {
            try {
                readSavedRun(file, kRoomy, kMostChannels);
                ADD_FAILURE() << "read";
            } catch (const SavedRunError& error) {
                // The reason must speak of the cut. A refusal over the half-written number or a
                // wrong count of columns would point the user elsewhere.
                EXPECT_TRUE(error.reason().contains(QStringLiteral("cut off"))) << error.what();
            }
        }
    }
}

TEST_F(SavedRunFile, ADataFileReadsBackAndWritesAgainByteForByteInBothForms) {
    struct Case {
        // Sixteen bits, so 65535 is the longest interval a run can have, and the last case uses
        // it.
        std::uint16_t intervalSec;
        double secondsApart;
        std::size_t points;
    };
    // With an interval, the shortest and the longest among them, and every reading at interval 0.
    for (const Case c :
         {Case{60, 60.0, 500}, Case{1, 1.0, 300}, Case{0, 0.4, 500}, Case{65535, 65535.0, 20}}) {
        SCOPED_TRACE(c.intervalSec);
        const RecordedRun recorded = recordedRun(c.points, c.secondsApart);
        const QString original = path(QStringLiteral("run.txt"));
        // The file gets no line that states the interval. It shapes how the times are written, in
        // whole seconds or, at interval 0, in hundredths.
        writeDataFile(original, recorded.values, recorded.timesSec, c.intervalSec);

        const SavedRun run = readSavedRun(original, kRoomy, kMostChannels);
        EXPECT_EQ(run.form, SavedRunForm::DataFile);
        // Worked out from the times alone. The gap of three steps in each of these runs must not
        // be taken for a longer interval.
        EXPECT_EQ(run.intervalSec, c.intervalSec);
        ASSERT_EQ(run.channels.size(), 1U);
        // A data file names neither a unit nor clock times, so both are left empty rather than
        // filled with a guess.
        EXPECT_FALSE(run.channels.front().unit);
        EXPECT_TRUE(run.clockTimesMs.empty());
        ASSERT_EQ(run.channels.front().values.size(), c.points);
        // The gap stays a gap: each point keeps the time it was written with.
        EXPECT_EQ(run.timesSec.back(), std::round(recorded.timesSec.back() * 100) / 100);

        const QString again = path(QStringLiteral("again.txt"));
        // Uses the interval that was read, so a wrong one would write the times in another form
        // and change the bytes.
        writeDataFile(again, run.channels.front().values, run.timesSec, run.intervalSec);
        EXPECT_EQ(contents(again), contents(original));
    }
}

TEST_F(SavedRunFile, ADataFileIsReadInItsOwnFormsAndBlanks) {
    // The last line has a tab between its numbers and a bare LF at its end, unlike the others, and
    // still reads. The parser gets the bytes and says itself what sort of name they would have
    // had.
    const SavedRun run = parseSavedRun("0    1.500000 \r\n60    1.250000 \r\n240\t2 \n", kRoomy,
                                       SavedRunName::Other);
    EXPECT_EQ(run.channels.at(0).values, (std::vector<double>{1.5, 1.25, 2.0}));
    EXPECT_EQ(run.timesSec, (std::vector<double>{0.0, 60.0, 240.0}));
    // 60 is the largest number of seconds that 0, 60 and 240 are all multiples of. The step of 180
    // s at the end is a gap.
    EXPECT_EQ(run.intervalSec, 60);
    // Decimals in the times mark a file with every reading in it, so the even steps of 0.4 s are
    // not taken for an interval and it reads as 0.
    const SavedRun everyReading = parseSavedRun(
        "0.00    0.000123 \r\n0.40    12.5 \r\n0.80    1e-07 \r\n", kRoomy, SavedRunName::Other);
    EXPECT_EQ(everyReading.channels.at(0).values, (std::vector<double>{0.000123, 12.5, 1e-07}));
    EXPECT_EQ(everyReading.timesSec, (std::vector<double>{0.0, 0.4, 0.8}));
    EXPECT_EQ(everyReading.intervalSec, 0);
    // A lone point tells no interval but the largest its time is a multiple of, or 1 at time 0:
    // either writes it again the same.
    EXPECT_EQ(parseSavedRun("21    1.5 \r\n", kRoomy, SavedRunName::Other).intervalSec, 21);
    EXPECT_EQ(parseSavedRun("0    1.5 \r\n", kRoomy, SavedRunName::Other).intervalSec, 1);
}

struct Damage {
    const char* what;
    std::string content;
    // Counted from 1 in the content. 0 stands for damage of the file as a whole, such as an empty
    // file, which no one line is to blame for.
    std::int64_t line;
    // A piece of the reason, looked up inside the whole text.
    const char* reason;
    // Cases that leave it out get the roomy bound. The one about too many points sets it to 2.
    std::int64_t maxPoints = kRoomy;
};

const std::string kTop = "# unit: mW\r\n# points: 2\r\ntime,elapsed_s,power_mW\r\n";
const std::string kRow = "2026-12-15T16:54:03.412+01:00,0.000,12.5\r\n";
// Two lines, with a unit given for the second meter alone. It stands before the strings built from
// it, as globals of one file are initialized in the order they are defined.
const std::string kBenchTop = "# power_COM3_W.unit: W\r\n"
                              "time,elapsed_s,power_COM1_mW,power_COM3_W,ratio_COM3_COM1_pct\r\n";
// Readable as it is: the second meter and the ratio have no number here, which a run of several
// channels allows.
const std::string kBenchRow = "2026-12-15T16:54:03.412+01:00,0.000,12.5,,\r\n";
// A run of two meters and their ratio up to the cells of its second row.
const std::string kBenchRows = kBenchTop + kBenchRow + "2026-12-15T16:54:04.412+01:00,1.000,";

TEST(SavedRunCsv, ARunWithoutClockTimesReadsBackWithoutThem) {
    // A data file's run saved again as CSV: each row says its clock time is not known.
    const SavedRun run = parseSavedRun("# unit: mW\r\n# points: 2\r\ntime,elapsed_s,power_mW\r\n"
                                       "n/a,0.000,12.5\r\nn/a,60.000,12.25\r\n",
                                       kRoomy, SavedRunName::Other);
    EXPECT_EQ(run.channels.at(0).values, (std::vector<double>{12.5, 12.25}));
    EXPECT_EQ(run.timesSec, (std::vector<double>{0.0, 60.0}));
    // Empty, not one made-up time per row, so that a later save can write n/a again.
    EXPECT_TRUE(run.clockTimesMs.empty());
}

TEST(SavedRunMissedPoints, AreTheHeadersCountOrTheHolesInTheGridOfItsInterval) {
    // Writes a data file with a point at each of the given whole seconds, with the blanks and CRLF
    // of a saved one.
    const auto dataFile = [](std::vector<int> seconds) {
        std::string lines;
        for (const int second : seconds) {
            lines += std::to_string(second) + "    10.000000 \r\n";
        }
        return lines;
    };
    // Seconds 0 to 62 without 30, 31 and 32: 60 points on a grid of 63, so 3 are missed.
    std::vector<int> outage;
    for (int second = 0; second < 63; ++second) {
        if (second < 30 || second > 32) {
            outage.push_back(second);
        }
    }
    const std::string journalHeader = "# program: laserpower 1.0\r\n# unit: mW\r\n";
    const std::string columns = "time,elapsed_s,power_mW\r\n";
    // At 60 s the grid from 0 to 240 has five places and these rows fill three, which leaves 2
    // missed. At interval 0 there is no grid, and the same rows miss none.
    const std::string rows0_60_240 = "n/a,0.000,1\r\nn/a,60.000,2\r\nn/a,240.000,3\r\n";
    const std::string twoMeters = "time,elapsed_s,power_COM1_mW,power_COM2_mW\r\n";
    struct Case {
        const char* what;
        std::string content;
        std::int64_t missed;
        // The first channel unless a case asks for another.
        std::size_t channel = 0;
    };
    // A count in the header goes before one worked out: the CSV with points_missed 7 gives 7,
    // though its rows leave only 2 holes. Among several meters the channel's own line counts, 9,
    // and not the run's 7. Without a count, the holes in the grid and the channel's empty cells
    // are added up: rows at 0, 120 and 240 s leave 2 holes, and the second meter's empty cell
    // makes it 3. At interval 0 just the empty cells are left to count.
    const Case cases[] = {
        {"a data file whose points 30 to 32 are not there", dataFile(outage), 3},
        {"a data file at 60 s with points 2 and 3 of 0..4 not there", dataFile({0, 60, 240}), 2},
        {"a data file with every point", dataFile({0, 5, 10, 15}), 0},
        {"a data file at interval 0", "0.00    10 \r\n0.25    11 \r\n3.00    12 \r\n", 0},
        {"a journal at 60 s", journalHeader + "# interval_s: 60\r\n" + columns + rows0_60_240, 2},
        {"a CSV with its own count",
         journalHeader + "# interval_s: 60\r\n# points: 3\r\n# points_missed: 7\r\n" + columns +
             rows0_60_240,
         7},
        {"a journal at interval 0, every reading a point",
         journalHeader + "# interval_s: 0\r\n" + columns + rows0_60_240, 0},
        {"the first of two meters at 60 s, rows 1 and 3 not stored",
         "# interval_s: 60\r\n" + twoMeters +
             "n/a,0.000,1,1\r\nn/a,120.000,2,\r\nn/a,240.000,3,3\r\n",
         2, 0},
        {"the second of two meters at 60 s, also without a number in row 2",
         "# interval_s: 60\r\n" + twoMeters +
             "n/a,0.000,1,1\r\nn/a,120.000,2,\r\nn/a,240.000,3,3\r\n",
         3, 1},
        {"the second of two meters at interval 0: its empty cells",
         "# interval_s: 0\r\n" + twoMeters + "n/a,0.000,1,\r\nn/a,0.400,2,\r\nn/a,0.800,3,3\r\n", 2,
         1},
        {"a meter's own count among several",
         "# interval_s: 60\r\n# power_COM2_mW.points_missed: 9\r\n# points_missed: 7\r\n" +
             twoMeters + "n/a,0.000,1,1\r\n",
         9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // None of these contents is torn, so the name given to the parser makes no difference to
        // the result.
        EXPECT_EQ(parseSavedRun(c.content, kRoomy, SavedRunName::Other).missedPoints(c.channel),
                  c.missed);
    }
}

TEST(SavedRunDamage, IsRefusedWithItsLineAndWhy) {
    const Damage cases[] = {
        {"empty", "", 0, "the file is empty"},
        {"only a byte order mark", "\xEF\xBB\xBF", 0, "the file is empty"},
        {"cut in the middle of a row", kTop + kRow + "2026-12-15T16:54:03.812+01:00,0.4", 5,
         "cut off"},
        {"text in the value column", kTop + kRow + "2026-12-15T16:54:03.812+01:00,0.400,12,5\r\n",
         5, "4 columns"},
        {"a clock time missing among rows with theirs", kTop + kRow + "n/a,0.400,12.5\r\n", 5,
         "a row without its clock time among rows with"},
        {"a clock time among rows without", kTop + "n/a,0.000,12.5\r\n" + kRow, 5,
         "a row with a clock time among rows without"},
        {"a word for a value", kTop + kRow + "2026-12-15T16:54:03.812+01:00,0.400,high\r\n", 5,
         "the power \"high\" is not a number"},
        {"no header and no column row", kRow + kRow, 1, "a row before the column row"},
        {"a header but no column row", "# unit: mW\r\n" + kRow, 2, "a row before the column row"},
        {"nothing after the header", "# unit: mW\r\n", 0, "ends before its column row"},
        {"an unknown column row", "# unit: mW\r\ntime,power\r\n" + kRow, 2, "unknown column row"},
        {"a unit no meter has", "time,elapsed_s,power_kW\r\n", 1, "unknown column row"},
        {"binary content", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), 1, "binary"},
        {"a NUL among the rows", kTop + kRow + std::string("2026-12-15\0", 11) + "\r\n", 5,
         "binary"},
        {"invalid UTF-8 in the header", "# port: COM1 \xFF\xFE\r\n", 1, "binary"},
        {"more points than a run holds",
         "# unit: mW\r\ntime,elapsed_s,power_mW\r\n" + kRow + kRow + kRow, 5,
         "more points than a run holds, at most 2", 2},
        {"fewer rows than the header counts", kTop + kRow, 2, "counts 2 points, the file holds 1"},
        {"an empty line", kTop + kRow + "\r\n" + kRow, 5, "an empty line"},
        {"a header line among the rows", kTop + kRow + "# ended: n/a\r\n", 5, "a header line"},
        {"a header line of another form", "#unit mW\r\n", 1, "does not read \"# key: value\""},
        {"a header line without a key", "# : mW\r\n", 1, "does not read \"# key: value\""},
        {"a unit no meter has in the header", "# unit: kW\r\n", 1, "neither mW nor W"},
        {"units that disagree", "# unit: mW\r\ntime,elapsed_s,power_W\r\n", 2,
         "differs from the header's mW"},
        {"an interval too long", "# interval_s: 65536\r\n", 1, "from 0 to 65535"},
        {"a start that is no time", "# started: yesterday\r\n", 1, "\"yesterday\" is not a date"},
        {"a count that is no number", "# points: 2.5\r\n", 1, "\"2.5\" are not a whole number"},
        {"a day that does not exist", kTop + kRow + "2026-02-30T16:54:03.812+01:00,0.400,12.5\r\n",
         5, "the clock time"},
        {"a running time that is no number",
         kTop + kRow + "2026-12-15T16:54:03.812+01:00,0.4s,12.5\r\n", 5, "the running time"},
        {"a running time going back", kTop + "2026-12-15T16:54:03.812+01:00,0.400,12.5\r\n" + kRow,
         5, "goes back from 0.4 s to 0 s"},
        {"an infinite value", kTop + kRow + "2026-12-15T16:54:03.812+01:00,0.400,inf\r\n", 5,
         "the power \"inf\" is not a number"},
        {"a data file's word for a value", "0    1.500000 \r\n60    abc \r\n", 2,
         "the power \"abc\" is not a number"},
        {"a data file's line without its value", "0    1.500000 \r\n60\r\n", 2,
         "not a time and a power"},
        {"a data file's line with a third column", "0    1.5    2 \r\n", 1,
         "not a time and a power"},
        {"a data file mixing its forms", "0    1.500000 \r\n0.40    1.5 \r\n", 2,
         "not in the form of the first line's"},
        {"a data file's negative time", "-60    1.500000 \r\n", 1, "not a number of seconds"},
        {"a data file stepping beyond any interval", "0    1.5 \r\n65536    1.5 \r\n", 0,
         "more than the longest interval"},
        {"a data file cut in the middle of a line", "0    1.500000 \r\n60    1.2", 2, "cut off"},
        {"an empty cell in a run of one channel",
         kTop + kRow + "2026-12-15T16:54:03.812+01:00,0.400,\r\n", 5,
         "the power \"\" is not a number"},
        {"an unknown column among several",
         "time,elapsed_s,power_COM1_mW,power_COM3_kW\r\n" + kBenchRow, 1,
         "the column \"power_COM3_kW\" is none of"},
        {"a column of no port", "time,elapsed_s,power_COM1_mW,power__W\r\n", 1,
         "the column \"power__W\" is none of"},
        {"a column twice", "time,elapsed_s,power_COM1_mW,power_COM1_mW\r\n", 1,
         "the column \"power_COM1_mW\" comes twice"},
        {"a ratio without its meters", "time,elapsed_s,ratio_COM3_COM1_pct\r\n", 1,
         "no meter's column"},
        {"a channel's unit that disagrees", "# power_COM1_mW.unit: W\r\n" + kBenchTop, 3,
         "the unit of power_COM1_mW in the column row differs from the header's W"},
        {"a channel's unit no meter has", "# power_COM1_mW.unit: kW\r\n" + kBenchTop, 1,
         "neither mW nor W"},
        {"a row of too few cells", kBenchRows + "1\r\n", 4,
         "the row has 3 columns, not the 5 of its column row"},
        {"a row of too many cells", kBenchRows + "1,2,3,4\r\n", 4,
         "the row has 6 columns, not the 5 of its column row"},
        {"a meter's cell that is no number", kBenchRows + "12.5,5mW,\r\n", 4,
         "the power \"5mW\" of power_COM3_W is not a number"},
        {"a ratio's cell that is no number", kBenchRows + "12.5,,nan\r\n", 4,
         "the ratio \"nan\" of ratio_COM3_COM1_pct is not a number"},
        {"a blank for an empty cell", kBenchRows + "12.5, ,\r\n", 4,
         "the power \" \" of power_COM3_W is not a number"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Parsed from memory under a name that is not a journal's, so a torn end is not
            // excused here.
            parseSavedRun(c.content, c.maxPoints, SavedRunName::Other);
            ADD_FAILURE() << "read";
        } catch (const SavedRunError& error) {
            EXPECT_EQ(error.line(), c.line) << error.what();
            EXPECT_TRUE(error.reason().contains(QString::fromUtf8(c.reason))) << error.what();
            const QString expected =
                c.line > 0 ? QStringLiteral("line %1: %2").arg(c.line).arg(error.reason())
                           : error.reason();
            EXPECT_EQ(error.Message(), expected);
        }
    }
}

TEST_F(SavedRunFile, AFileThatCannotBeReadOrIsTooLargeIsRefusedBeforeReading) {
    const QString missing = path(QStringLiteral("missing.csv"));
    const QString huge = path(QStringLiteral("huge.csv"));
    // Exists by name and size alone: resize stretches it without writing any data.
    QFile sparse(huge);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // A file a run of 10 points cannot fill whatever its channels, though holey: nothing of it is
    // read.
    ASSERT_TRUE(sparse.resize(savedRunMaxBytes(10, kMostChannels) + 1));
    // Closed so that the new size stands on the disk before the reader asks for it.
    sparse.close();
    const struct {
        QString file;
        const char* reason;
    } cases[] = {
        {missing, "cannot be read: No such file or directory"},
        {m_dir.path(), "cannot be read"},
        {huge, "more than a run of at most 10 points fills"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        try {
            // At most 10 points but all nine channels, the same numbers the size of the huge file
            // was worked out from. It is one byte too large.
            readSavedRun(c.file, 10, kMostChannels);
            ADD_FAILURE() << "read";
        } catch (const SavedRunError& error) {
            EXPECT_EQ(error.file(), c.file);
            EXPECT_EQ(error.line(), 0);
            EXPECT_TRUE(error.reason().contains(QString::fromUtf8(c.reason))) << error.what();
            EXPECT_EQ(error.Message(), c.file + QStringLiteral(": ") + error.reason());
        }
    }
}

TEST_F(SavedRunFile, APipeIsReadToItsEndAndRefusedPastTheLimit) {
    const std::string run = "0    1.500000 \r\n60    1.250000 \r\n";
    // One byte more than a run of one point in one channel may fill. It is a single line without
    // an end, so it declares no channels.
    const std::string tooLarge(std::size_t(savedRunMaxBytes(1, 1)) + 1, '#');
    for (const std::string* content : {&run, &tooLarge}) {
        // The two contents differ in length, so each gets a pipe of its own in the same folder.
        const QString fifo = path(QStringLiteral("fifo-%1").arg(content->size()));
        // A pipe has no size to ask for beforehand, so the limit has to be kept while reading,
        // unlike with the files on disk above.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The writer gives the bytes in pieces, as a program printing a run would.
        std::thread writer([&] {
            // Opening a pipe for writing waits until a reader opens it too, which is why this runs
            // in a thread of its own beside readSavedRun.
            QFile out(fifo);
            // Unbuffered, so that each piece goes into the pipe as its own write and the reader
            // has to put them together.
            if (out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                for (std::size_t at = 0; at < content->size(); at += 4096) {
                    out.write(content->data() + at,
                              qint64(std::min<std::size_t>(4096, content->size() - at)));
                }
            }
        });
        if (content == &run) {
            EXPECT_EQ(readSavedRun(fifo, 10, kMostChannels).channels.at(0).values,
                      (std::vector<double>{1.5, 1.25}));
        } else {
            try {
                readSavedRun(fifo, 1, kMostChannels);
                ADD_FAILURE() << "read";
            } catch (const SavedRunError& error) {
                EXPECT_TRUE(
                    error.reason().contains(QStringLiteral("more than a run of at most 1 points")))
                    << error.what();
            }
        }
        // A thread must be joined before its object goes, or the program is terminated. So the
        // checks since its start are EXPECT and ADD_FAILURE: an ASSERT would return past this
        // join.
        writer.join();
    }
}

// The column row of a bench of eight meters and their ratio.
std::string benchOfNineColumns() {
    std::string columns = "time,elapsed_s";
    for (int meter = 1; meter <= 8; ++meter) {
        columns += ",power_COM" + std::to_string(meter) + "_mW";
    }
    // Eight meters and the ratio make the nine channels a run may have, eleven columns with the
    // two times.
    return columns + ",ratio_COM2_COM1_pct\r\n";
}

TEST_F(SavedRunFile, ALargerBoundFollowsTheChannelsTheFileDeclares) {
    // Every cell of every row as long as the program ever writes one: the largest file of its
    // points, larger than one channel's rows could fill.
    constexpr std::int64_t kRows = 10'000;
    // A double needs no more than 17 significant digits to read back exactly. With sign, point and
    // a three-digit exponent that makes 24 characters, or 25 with the comma.
    const std::string longest = ",-2.2250738585072014e-308";
    std::string content = "# interval_s: 1\r\n" + benchOfNineColumns();
    for (std::int64_t row = 0; row < kRows; ++row) {
        // The clock runs from 0 to 9.999 s past the minute over the 10,000 rows. The running time
        // has ten digits before its point and grows by one second a row, as the interval of 1 s
        // asks. With nine cells and CRLF a row is 271 bytes long.
        content += cFormat("2026-12-15T16:54:%02d.%03d+01:00,%lld.000", int(row / 1000 % 60),
                           int(row % 1000), static_cast<long long>(2'147'000'000 + row));
        for (int cell = 0; cell < 9; ++cell) {
            content += longest;
        }
        content += "\r\n";
    }
    // Checks the content itself before it is used: it must be too large for one channel and fit
    // nine. Otherwise the read below would not show that the bound follows the channels.
    ASSERT_GT(std::int64_t(content.size()), savedRunMaxBytes(kRows, 1));
    ASSERT_LE(std::int64_t(content.size()), savedRunMaxBytes(kRows, 9));
    const QString bench = path(QStringLiteral("bench.csv"));
    write(bench, content);
    const SavedRun run = readSavedRun(bench, kRows, kMostChannels);
    ASSERT_EQ(run.channels.size(), 9u);
    EXPECT_EQ(run.channels.back().values.size(), std::size_t(kRows));
    // The longest number must also come back as the same double, not cut short or turned into
    // zero.
    EXPECT_EQ(run.channels.back().values.back(), -2.2250738585072014e-308);

    // Files too large for what they declare, holey so that they cost no disk: refused having read
    // at most their header, which memory capped below their size proves.
    // A run of these points in one channel fills more than memory is capped to.
    constexpr std::int64_t kManyRows = 10'000'000;
    // Both sizes are one byte above the bound for the channels their column row declares. The
    // second is well within the bound for nine channels, which the call below allows, so it is
    // refused only if the file's own columns set the limit.
    const struct {
        const char* what;
        std::string head;
        std::int64_t size;
        std::size_t channels;
    } cases[] = {
        {"nine channels past their bound", benchOfNineColumns(), savedRunMaxBytes(kManyRows, 9) + 1,
         9},
        {"one channel past its bound, within nine's", "time,elapsed_s,power_mW\r\n",
         savedRunMaxBytes(kManyRows, 1) + 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString huge = path(QStringLiteral("huge.csv"));
        // Writes the column row and drops what the case before left in the file. The resize then
        // stretches it to its full size with a hole.
        write(huge, c.head);
        QFile sparse(huge);
        ASSERT_TRUE(sparse.resize(c.size));
        // Set once the file stands and kept to the end of this pass of the loop, so it covers the
        // read. Taking the whole file into memory would then fail in another way than with a
        // SavedRunError.
        AddressSpaceCap cap;
        try {
            readSavedRun(huge, kManyRows, kMostChannels);
            ADD_FAILURE() << "read";
        } catch (const SavedRunError& error) {
            const QString expected =
                QStringLiteral(
                    "the file holds %1 bytes, more than a run of at most %2 points fills")
                    .arg(c.size)
                    .arg(kManyRows);
            // The number of channels is told only when there are several, as the bound of a run of
            // one channel needs no such explanation.
            EXPECT_EQ(error.reason(),
                      c.channels > 1
                          ? expected + QStringLiteral(" with %1 channels").arg(c.channels)
                          : expected);
        }
    }
}

TEST_F(SavedRunFile, ADamagedFileIsNamedWithItsLine) {
    const QString file = path(QStringLiteral("damaged.csv"));
    write(file, kTop + kRow + "2026-12-15T16:54:03.812+01:00,0.400,high\r\n");
    try {
        readSavedRun(file, kRoomy, kMostChannels);
        ADD_FAILURE() << "read";
    } catch (const SavedRunError& error) {
        // The full message of a file with a bad line: path, line and reason, in that order. The
        // tests above check the path without a line and the line without a path.
        EXPECT_EQ(error.Message(),
                  file + QStringLiteral(": line 5: the power \"high\" is not a number"));
    }
}

TEST(JournalFileName, TellsAJournalByItsName) {
    // The names made for a journal must be recognized as such, also with a number at the end for a
    // further run in the same second. readSavedRun relies on it to excuse a torn last line in a
    // data file.
    EXPECT_TRUE(isJournalFileName(journalFileName(kStartedAt)));
    EXPECT_TRUE(isJournalFileName(journalFileName(kStartedAt, 12)));
    EXPECT_TRUE(isJournalFileName(QStringLiteral("run-20261215-165403.txt")));
    // The name has to match from its start to its end: neither the mark beside a journal nor a
    // name with something in front passes, nor does one without date and time.
    EXPECT_FALSE(isJournalFileName(QStringLiteral("run-20261215-165403.csv.open")));
    EXPECT_FALSE(isJournalFileName(QStringLiteral("my-run-20261215-165403.csv")));
    EXPECT_FALSE(isJournalFileName(QStringLiteral("run.csv")));
}

} // namespace
} // namespace saved_run_test

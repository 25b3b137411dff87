// SPDX-License-Identifier: MIT
// A run read back from its file: the bench its channels were recorded on, the lines its CSV
// starts with when written again and its running time, from what the file tells.
#include "opened_run.h"

#include "header_lines.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace opened_run_test {
namespace {

// Checks what the program derives from a run read back from a file: the opening header lines of a
// CSV written from it, its channels and its running time. The header and time tests start from the
// one-meter run built here or fill a SavedRun by hand, and linesOf turns the header into name and
// value pairs that can be compared. The channel test goes the other way round, from column names
// through channelOfColumn to a SavedRun, and expects either channels or nothing.
SavedRun csvRun() {
    SavedRun run;
    run.form = SavedRunForm::CsvWithTimes;
    run.intervalSec = 60;
    run.channels = {
        SavedChannel{"power_W", ChannelKind::Power, PowerUnit::Watt, {}, {}, {1.0, 2.0, 3.0}, {}}};
    // The gap after 60 s keeps the sources of a running time apart: three points at 60 s would
    // give 180, the last point gives 240 and the end time gives 300.
    run.timesSec = {0.0, 60.0, 240.0};
    run.header = {{"program", "laserpower 0.9.0"},
                  {"port", "COM2 /dev/ttyUSB0"},
                  {"unit", "W"},
                  {"gain", "1.25"},
                  {"interval_s", "60"},
                  {"started", "2026-12-15T16:54:03.412+01:00"},
                  {"ended", "2026-12-15T16:59:03.412+01:00"},
                  {"points", "3"},
                  {"mean", "2"}};
    run.startedAt = QDateTime(QDate(2026, 12, 15), QTime(16, 54, 3, 412));
    // 300 s after 16:54:03.412 is 16:59:03.412, the same moment as the "ended" line above, so the
    // two must be changed together.
    run.endedAt = run.startedAt->addSecs(300);
    return run;
}

using Lines = HeaderLines;

TEST(OpenedRun, StartsItsCsvWithWhatItsFileSaidOfTheMeterAndTheStart) {
    // These name the lines that must not be carried over. The value "x" differs from the file's
    // own, so neither version can slip into the result unnoticed.
    const std::vector<CsvHeaderLine> figures{{"ended", "x"}, {"points", "x"}, {"mean", "x"}};
    EXPECT_EQ(linesOf(openedRunStartHeader(csvRun(), PowerUnit::Watt, figures)),
              (Lines{{"program", "laserpower 0.9.0"},
                     {"port", "COM2 /dev/ttyUSB0"},
                     {"unit", "W"},
                     {"gain", "1.25"},
                     {"interval_s", "60"},
                     {"started", "2026-12-15T16:54:03.412+01:00"}}));

    // With no header, port or start time to draw on, the lines come from the interval and the unit
    // passed in, and the unknown ones read "n/a". No gain line is made up.
    SavedRun dataFile;
    dataFile.form = SavedRunForm::DataFile;
    dataFile.intervalSec = 5;
    const Lines header = linesOf(openedRunStartHeader(dataFile, PowerUnit::Milliwatt, figures));
    // Stops the test on a wrong size, since header[0] and begin() + 1 below need at least one
    // element. Only the name of the program line is compared, not its value.
    ASSERT_EQ(header.size(), 5u);
    EXPECT_EQ(header[0].first, "program");
    EXPECT_EQ(Lines(header.begin() + 1, header.end()),
              (Lines{{"port", "n/a"}, {"unit", "mW"}, {"interval_s", "5"}, {"started", "n/a"}}));
}

TEST(OpenedRun, StartsTheCsvOfSeveralChannelsWithEveryChannelsLines) {
    SavedRun run;
    run.header = {{"program", "laserpower 1.0"},
                  {"power_COM1_mW.port", "COM1 /dev/ttyUSB0"},
                  {"power_COM3_W.port", "COM3 /dev/ttyUSB1"},
                  {"ratio", "COM3/COM1"},
                  {"ended", "2026-12-15T09:00:06.000+01:00"},
                  {"points", "5"},
                  {"power_COM1_mW.mean", "99"}};
    // A channel's figure is matched by its full name with the column prefix. The file has no
    // power_COM3_W.mean, and naming it here must not add a line.
    const std::vector<CsvHeaderLine> figures{
        {"ended", "x"}, {"points", "x"}, {"power_COM1_mW.mean", "x"}, {"power_COM3_W.mean", "x"}};
    EXPECT_EQ(linesOf(openedRunStartHeader(run, PowerUnit::Milliwatt, figures)),
              (Lines{{"program", "laserpower 1.0"},
                     {"power_COM1_mW.port", "COM1 /dev/ttyUSB0"},
                     {"power_COM3_W.port", "COM3 /dev/ttyUSB1"},
                     {"ratio", "COM3/COM1"}}));
}

// An empty optional means the columns are refused, which differs from the present but default
// RunChannels{} expected for a single meter.
struct ColumnsCase {
    const char* name;
    std::vector<std::string> columns;
    std::optional<RunChannels> channels;
};

// A channel named as its column names it, as the reader gives it.
SavedChannel channelOfColumn(const std::string& column) {
    // The optional is dereferenced unchecked, so each column in the cases must be a name that
    // readColumnName can parse.
    const std::optional<ChannelColumn> read = readColumnName(column);
    SavedChannel channel;
    channel.column = column;
    channel.kind = read->kind;
    channel.unit = read->unit;
    channel.portName = QString::fromStdString(read->port);
    return channel;
}

TEST(OpenedRun, ItsChannelsAreABenchsMetersThenTheirRatioOrNothing) {
    using enum PowerUnit;
    std::vector<std::string> nineMeters;
    // COM1 to COM9 are distinct ports in one unit, so their number is the only ground for refusing
    // them.
    for (int port = 1; port <= 9; ++port) {
        nineMeters.push_back("power_COM" + std::to_string(port) + "_mW");
    }
    // Channels keep the order of the file, so COM2 may stand before COM1. In ratio_COM3_COM1_pct
    // the first port is the first member of RatioChoice. A port counts as repeated even when the
    // units differ.
    const ColumnsCase cases[] = {
        {"one meter", {"power_W"}, RunChannels{}},
        {"two meters and their ratio",
         {"power_COM1_mW", "power_COM3_W", "ratio_COM3_COM1_pct"},
         RunChannels{{{"COM1", Milliwatt}, {"COM3", Watt}}, RatioChoice{"COM3", "COM1"}}},
        {"two meters",
         {"power_COM2_W", "power_COM1_mW"},
         RunChannels{{{"COM2", Watt}, {"COM1", Milliwatt}}, std::nullopt}},
        {"the ratio before a meter",
         {"power_COM1_mW", "ratio_COM3_COM1_pct", "power_COM3_W"},
         std::nullopt},
        {"two ratios",
         {"power_COM1_mW", "power_COM3_W", "ratio_COM3_COM1_pct", "ratio_COM1_COM3_pct"},
         std::nullopt},
        {"a ratio of a meter not in the file",
         {"power_COM1_mW", "power_COM3_W", "ratio_COM4_COM1_pct"},
         std::nullopt},
        {"a ratio of a meter over itself",
         {"power_COM1_mW", "power_COM3_W", "ratio_COM1_COM1_pct"},
         std::nullopt},
        {"a meter without its port", {"power_mW", "power_COM3_W"}, std::nullopt},
        {"one port twice", {"power_COM1_mW", "power_COM1_W"}, std::nullopt},
        {"more meters than a bench holds", nineMeters, std::nullopt},
    };
    for (const ColumnsCase& each : cases) {
        SCOPED_TRACE(each.name);
        SavedRun run;
        for (const std::string& column : each.columns) {
            run.channels.push_back(channelOfColumn(column));
        }
        EXPECT_EQ(openedRunChannels(run), each.channels);
    }
}

TEST(OpenedRun, RunningTimeFromWhatTheFileTells) {
    SavedRun run = csvRun();
    EXPECT_DOUBLE_EQ(openedRunRunningSec(run), 300.0) << "from its start to its end";
    // Without an end time the last entry of timesSec decides, 240, and not the number of points
    // times the interval.
    run.endedAt.reset();
    EXPECT_DOUBLE_EQ(openedRunRunningSec(run), 240.0) << "up to the last point";
}

} // namespace
} // namespace opened_run_test

// SPDX-License-Identifier: MIT
// A run read back from its file: the lines its CSV starts with when written again and its
// running time, from what the file tells.
#include "opened_run.h"

#include "header_lines.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace opened_run_test {
namespace {

SavedRun csvRun() {
    SavedRun run;
    run.form = SavedRunForm::CsvWithTimes;
    run.intervalSec = 60;
    run.channels = {
        SavedChannel{"power_W", ChannelKind::Power, PowerUnit::Watt, {}, {}, {1.0, 2.0, 3.0}, {}}};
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
    run.endedAt = run.startedAt->addSecs(300);
    return run;
}

using Lines = HeaderLines;

TEST(OpenedRun, StartsItsCsvWithWhatItsFileSaidOfTheMeterAndTheStart) {
    const std::vector<CsvHeaderLine> figures{{"ended", "x"}, {"points", "x"}, {"mean", "x"}};
    EXPECT_EQ(linesOf(openedRunStartHeader(csvRun(), 0, PowerUnit::Watt, figures)),
              (Lines{{"program", "laserpower 0.9.0"},
                     {"port", "COM2 /dev/ttyUSB0"},
                     {"unit", "W"},
                     {"gain", "1.25"},
                     {"interval_s", "60"},
                     {"started", "2026-12-15T16:54:03.412+01:00"}}));

    SavedRun dataFile;
    dataFile.form = SavedRunForm::DataFile;
    dataFile.intervalSec = 5;
    const Lines header = linesOf(openedRunStartHeader(dataFile, 0, PowerUnit::Milliwatt, figures));
    ASSERT_EQ(header.size(), 5u);
    EXPECT_EQ(header[0].first, "program");
    EXPECT_EQ(Lines(header.begin() + 1, header.end()),
              (Lines{{"port", "n/a"}, {"unit", "mW"}, {"interval_s", "5"}, {"started", "n/a"}}));
}

TEST(OpenedRun, RunningTimeFromWhatTheFileTells) {
    SavedRun run = csvRun();
    EXPECT_DOUBLE_EQ(openedRunRunningSec(run), 300.0) << "from its start to its end";
    run.endedAt.reset();
    EXPECT_DOUBLE_EQ(openedRunRunningSec(run), 240.0) << "up to the last point";
}

} // namespace
} // namespace opened_run_test

// SPDX-License-Identifier: MIT
// What a run's CSV and journal say about the run: one meter's lines and column as they always
// were, several meters' and their ratio's each under its column, and a journal that starts with
// them and reads back into its channels.
#include "fake_clock.h"
#include "header_lines.h"
#include "iso_time.h"
#include "run_csv_header.h"
#include "run_journaling.h"
#include "run_recorder.h"
#include "saved_run.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace run_csv_header_test {
namespace {

using Lines = HeaderLines;

// One meter has a gain and no zero offset, the other the reverse, so the expected headers show
// that a value the meter lacks gets no line at all.
const RunMeter kFirst{"COM1", "COM1 /dev/ttyUSB0", PowerUnit::Milliwatt, 1.25, std::nullopt};
const RunMeter kSecond{"COM3", "COM3 /dev/ttyUSB1", PowerUnit::Watt, std::nullopt, 0.5};
const std::string kProgram = "laserpower " LASERPOWER_VERSION;

// The fixture is its own recorder's listener. The inheritance is private because the conversion to
// Listener is needed only in the member initializer below.
class RunCsvHeader : public testing::Test, private RunRecorder::Listener {
protected:
    // Starting a run here gives the recorder a start time, which the headers read. The tests on
    // headers and journals then pass their channels separately.
    RunCsvHeader() {
        std::optional<RunBuffer> buffer = RunRecorder::bufferFor(kPlan);
        recorder.start(kPlan, std::move(*buffer));
    }

    static constexpr RunPlan kPlan{60, 10};
    FakeClock clock;
    // Must come after clock, which it refers to: members are built in order of declaration and
    // destroyed in reverse.
    RunRecorder recorder{clock, *this};

private:
    // The tests ask the recorder itself for its state, so the notifications have nothing to do.
    void pointRecorded() override {}
    void runEnded() override {}
    void pointsLeftChanged() override {}
};

// With one channel the keys stand bare, as in "unit"; with two meters each key is prefixed by its
// column name, as in "power_COM3_W.unit". Lines about the run as a whole, such as program, ratio
// and interval_s, stay bare in both forms.
TEST_F(RunCsvHeader, NamesEachChannelsColumnAndDescribesEachMeterUnderIt) {
    const std::string startedAt = isoTimeWithOffset(recorder.startedAt());
    const struct {
        const char* what;
        // The order given here decides the order of the columns and of the header lines; the last
        // case puts COM3 first to show that port names are not sorted.
        RunBench channels;
        std::vector<std::string> columns;
        Lines start;
    } cases[] = {
        {"one meter, as always",
         {{kFirst}, std::nullopt},
         {"power_mW"},
         {{"program", kProgram},
          {"port", "COM1 /dev/ttyUSB0"},
          {"unit", "mW"},
          {"gain", "1.25"},
          {"interval_s", "60"},
          {"started", startedAt}}},
        {"two meters and their ratio",
         {{kFirst, kSecond}, RatioChoice{"COM3", "COM1"}},
         {"power_COM1_mW", "power_COM3_W", "ratio_COM3_COM1_pct"},
         {{"program", kProgram},
          {"power_COM1_mW.port", "COM1 /dev/ttyUSB0"},
          {"power_COM1_mW.unit", "mW"},
          {"power_COM1_mW.gain", "1.25"},
          {"power_COM3_W.port", "COM3 /dev/ttyUSB1"},
          {"power_COM3_W.unit", "W"},
          {"power_COM3_W.zero_offset", "0.5"},
          {"ratio", "COM3/COM1"},
          {"interval_s", "60"},
          {"started", startedAt}}},
        {"two meters without a ratio",
         {{kSecond, kFirst}, std::nullopt},
         {"power_COM3_W", "power_COM1_mW"},
         {{"program", kProgram},
          {"power_COM3_W.port", "COM3 /dev/ttyUSB1"},
          {"power_COM3_W.unit", "W"},
          {"power_COM3_W.zero_offset", "0.5"},
          {"power_COM1_mW.port", "COM1 /dev/ttyUSB0"},
          {"power_COM1_mW.unit", "mW"},
          {"power_COM1_mW.gain", "1.25"},
          {"interval_s", "60"},
          {"started", startedAt}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runColumnNames(c.channels), c.columns);
        EXPECT_EQ(linesOf(runStartHeader(recorder, c.channels)), c.start);
    }
}

// An end time or figure without a value is written as "n/a" rather than left out, so the set of
// lines stays the same.
TEST_F(RunCsvHeader, PrefixesEachChannelsFiguresWhenThereAreSeveral) {
    const std::vector<RunFigure> first{{"points", FigureKind::Count, 3.0, {}},
                                       {"mean", FigureKind::Power, 12.5, {}}};
    const std::vector<RunFigure> ratio{{"points", FigureKind::Count, 2.0, {}},
                                       {"mean", FigureKind::Percent, std::nullopt, {}}};
    const ChannelFigures one[] = {{"power_mW", first}};
    // The figures bring a points entry of their own, yet a single channel gets just one points
    // line.
    EXPECT_EQ(linesOf(runResultHeader(std::nullopt, 3, one)),
              (Lines{{"ended", "n/a"}, {"points", "3"}, {"mean", "12.5"}}));
    const ChannelFigures several[] = {{"power_COM1_mW", first}, {"ratio_COM3_COM1_pct", ratio}};
    // The rows stored come first; each channel then counts the rows it has a number in.
    EXPECT_EQ(linesOf(runResultHeader(recorder.startedAt(), 4, several)),
              (Lines{{"ended", isoTimeWithOffset(recorder.startedAt())},
                     {"points", "4"},
                     {"power_COM1_mW.points", "3"},
                     {"power_COM1_mW.mean", "12.5"},
                     {"ratio_COM3_COM1_pct.points", "2"},
                     {"ratio_COM3_COM1_pct.mean", "n/a"}}));
}

TEST_F(RunCsvHeader, GivesEachOfTheRecordersChannelsFiguresUnderItsColumn) {
    using namespace std::chrono_literals;
    // Interval 0 with two meters and a ratio makes three channels. This start replaces the run
    // begun by the constructor, whose plan names no channels.
    const RunPlan plan{
        0,
        10,
        {{{"COM1", PowerUnit::Milliwatt}, {"COM3", PowerUnit::Watt}}, RatioChoice{"COM3", "COM1"}}};
    ASSERT_TRUE(recorder.start(plan, std::move(*RunRecorder::bufferFor(plan))));
    // The first row has both meters, so a ratio of 0.1 W over 200 mW; the second only the first.
    recorder.takeReading(0, 200.0, clock.wallTimeMs());
    clock.advance(100ms);
    // Arriving 100 ms after the first meter's reading, this one joins the same row. 0.1 W is 100
    // mW, so the ratio to 200 mW is 50 percent despite the different units.
    recorder.takeReading(1, 0.1, clock.wallTimeMs());
    clock.advance(300ms);
    // The second row gets a reading from COM1 alone. Its COM3 and ratio cells stay empty and are
    // not counted, so those channels have one point where the run has two.
    recorder.takeReading(0, 201.0, clock.wallTimeMs());
    recorder.stop();
    ASSERT_EQ(recorder.points().count(), 2);

    std::map<std::string, std::string> figures;
    for (const CsvHeaderLine& line :
         runCsvHeader(recorder, RunBench{{kFirst, kSecond}, RatioChoice{"COM3", "COM1"}})) {
        figures[line.key] = line.value;
    }
    // A key missing from the header fails here as a mismatch, since the map then yields an empty
    // value.
    for (const auto& [key, value] : {std::pair{"points", "2"},
                                     {"power_COM1_mW.points", "2"},
                                     {"power_COM1_mW.mean", "200.5"},
                                     {"power_COM3_W.points", "1"},
                                     {"power_COM3_W.mean", "0.1"},
                                     {"ratio_COM3_COM1_pct.points", "1"},
                                     {"ratio_COM3_COM1_pct.mean", "50"},
                                     {"ratio", "COM3/COM1"}}) {
        EXPECT_EQ(figures[key], value) << key;
    }
    // This still tells something after the loop: looking up a key with [] inserts it, but the loop
    // never asks for a bare "mean".
    EXPECT_FALSE(figures.contains("mean")) << "no figure of the run as a whole";
}

// Writes a journal through the same header code and reads it back, so the column names, units,
// ports and ratio have to survive the trip through the file.
TEST_F(RunCsvHeader, AJournalOfSeveralChannelsHasTheirColumnsAndReadsBackIntoThem) {
    const RunBench channels{{kFirst, kSecond}, RatioChoice{"COM3", "COM1"}};
    RunJournal journal;
    startRunJournal(journal, clock, recorder, channels);
    // NaN stands for a cell without a number. It is unequal even to itself, so the checks below
    // need isnan instead of comparing whole vectors.
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    const std::int64_t startMs = recorder.startedAt().toMSecsSinceEpoch();
    // Values go in column order, the ratio last: 0.1 W over 200.5 mW is 49.875 percent.
    journal.append(std::vector<double>{200.5, 0.1, 49.875}, 0.0, startMs, clock.now());
    journal.append(std::vector<double>{201.0, kNone, kNone}, 60.0, startMs + 60'000, clock.now());
    // Closed before reading, so that the rows are read from a finished file.
    journal.close();

    const SavedRun run = readSavedRun(journal.path(), 100, kMaxRunChannels);
    ASSERT_EQ(run.channels.size(), 3U);
    EXPECT_EQ(run.channels[0].values, (std::vector<double>{200.5, 201.0}));
    EXPECT_EQ(run.channels[1].values[0], 0.1);
    EXPECT_TRUE(std::isnan(run.channels[1].values[1]));
    EXPECT_EQ(run.channels[1].unit, PowerUnit::Watt);
    EXPECT_EQ(run.channels[1].port, QStringLiteral("COM3 /dev/ttyUSB1"));
    EXPECT_EQ(run.channels[2].column, "ratio_COM3_COM1_pct");
    EXPECT_TRUE(std::isnan(run.channels[2].values[1]));
    EXPECT_EQ(run.ratio, QStringLiteral("COM3/COM1"));
    // Channel 1 is COM3, whose value in the second of the two rows is NaN.
    EXPECT_EQ(run.missedPoints(1), 1) << "the row its meter gave nothing for";
    Lines header;
    for (const auto& [key, value] : run.header) {
        header.emplace_back(key.toStdString(), value.toStdString());
    }
    // The journal's header equals the start header exactly, so it has no result lines such as
    // "ended".
    EXPECT_EQ(header, linesOf(runStartHeader(recorder, channels)));
    journal.remove();
}

} // namespace
} // namespace run_csv_header_test

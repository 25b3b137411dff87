// SPDX-License-Identifier: MIT
// A run of several meters on one clock: which reading fills which cell at an interval and at
// interval 0, when a row is recorded, a silent meter's empty cells and missed points while the
// others go on, the ratio of two meters in percent, each channel's figures, and a run of several
// channels read back.
#include "fake_clock.h"
#include "run_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace bench_run_test {
namespace {

using namespace std::chrono_literals;
using Cells = std::vector<std::optional<double>>;

constexpr std::optional<double> kEmpty;
constexpr std::size_t kNoReading = std::numeric_limits<std::size_t>::max();

const BenchMeter kCom1{"COM1", PowerUnit::Milliwatt};
const BenchMeter kCom2{"COM2", PowerUnit::Milliwatt};
const BenchMeter kCom3{"COM3", PowerUnit::Watt};

// A reading of a meter of the bench at a time since Start (kNoReading: only the clock moves
// there), and the rows recorded once it is taken.
struct Event {
    int atMs;
    std::size_t meter;
    double power;
    int recordedAfter;
};

std::vector<double> asVector(std::span<const double> values) {
    return {values.begin(), values.end()};
}

Cells cellsOf(std::span<const double> values) {
    Cells cells;
    for (const double value : values) {
        cells.push_back(std::isnan(value) ? kEmpty : std::optional(value));
    }
    return cells;
}

void expectCells(std::span<const double> values, const Cells& expected) {
    const Cells cells = cellsOf(values);
    ASSERT_EQ(cells.size(), expected.size());
    for (std::size_t row = 0; row < cells.size(); ++row) {
        SCOPED_TRACE(row);
        ASSERT_EQ(cells[row].has_value(), expected[row].has_value());
        if (cells[row]) {
            EXPECT_NEAR(*cells[row], *expected[row], 1e-12 * std::abs(*expected[row]));
        }
    }
}

class BenchRun : public testing::Test, private RunRecorder::Listener {
protected:
    void start(const RunPlan& plan) {
        std::optional<RunBuffer> buffer = RunRecorder::bufferFor(plan);
        ASSERT_TRUE(buffer);
        ASSERT_TRUE(recorder.start(plan, std::move(*buffer)));
        m_start = clock.now();
    }

    // Moves the clock in steps of 100 ms as the running timer would, following the schedule at
    // each, with the readings of `events` at their times.
    void play(const std::vector<Event>& events) {
        for (const Event& event : events) {
            SCOPED_TRACE(event.atMs);
            while (clock.now() - m_start < std::chrono::milliseconds(event.atMs)) {
                clock.advance(100ms);
                recorder.followSchedule();
            }
            if (event.meter != kNoReading) {
                recorder.takeReading(event.meter, event.power, clock.wallTimeMs());
            }
            recorder.followSchedule();
            EXPECT_EQ(recorded, event.recordedAfter);
        }
    }

    // Readings every 400 ms for the given time from the meters that answer, as each meter's own
    // cycle gives them; each meter's power is its place on the bench plus the seconds since
    // Start, so that a cell shows which reading it came from.
    void readFor(std::chrono::milliseconds duration, const std::vector<bool>& answering) {
        for (auto passed = 0ms; passed < duration; passed += 200ms) {
            clock.advance(200ms);
            if ((clock.now() - m_start) / 200ms % 2 == 0) {
                for (std::size_t meter = 0; meter < answering.size(); ++meter) {
                    if (answering[meter]) {
                        recorder.takeReading(meter, 100.0 * double(meter) + secondsSinceStart(),
                                             clock.wallTimeMs());
                    }
                }
            }
            recorder.followSchedule();
        }
    }

    FakeClock clock;
    RunRecorder recorder{clock, *this};
    int recorded = 0;
    int ended = 0;

private:
    double secondsSinceStart() const {
        return std::chrono::duration<double>(clock.now() - m_start).count();
    }
    void pointRecorded() override { ++recorded; }
    void runEnded() override { ++ended; }
    void pointsLeftChanged() override {}

    Clock::TimePoint m_start;
};

TEST_F(BenchRun, FillsEachCellWithItsMetersFirstReadingOfTheRowAndRecordsTheRowWhenDue) {
    struct Case {
        const char* what;
        RunPlan plan;
        std::vector<Event> events;
        bool stopAtTheEnd;
        std::vector<double> times;
        // One per channel: the meters', then the ratio's.
        std::vector<Cells> cells;
        std::vector<std::int64_t> missed;
    };
    const Case cases[] = {
        {"two meters at an interval, with a ratio",
         {1, 10, {{kCom1, kCom3}, RatioChoice{"COM1", "COM3"}}},
         {
             {500, 0, 9.0, 0}, // before the first row's time
             {1100, 0, 10.0, 0},
             {1300, 1, 0.020, 1}, // every meter has its cell
             {1500, 0, 11.0, 1},  // a row takes each meter's first reading only
             {2200, 1, 0.030, 1},
             {2600, 1, 0.040, 1},
             {2900, kNoReading, 0.0, 1}, // the first meter's cell may still come
             {3000, kNoReading, 0.0, 2}, // the next row's time came without it
             {4100, 0, 12.0, 2},         // no meter read the row due at 3 s
             {4200, 1, 0.050, 3},
         },
         false,
         {0.0, 1.0, 3.0},
         {{10.0, kEmpty, 12.0}, {0.020, 0.030, 0.050}, {50.0, kEmpty, 24.0}},
         {2, 1, 2}},
        {"three meters, one in W, at interval 0: the first sets the rows",
         {0, 10, {{kCom1, kCom2, kCom3}, RatioChoice{"COM3", "COM2"}}},
         {
             {0, 1, 5.0, 0}, // no row opened yet, nor taken with the first
             {200, 0, 1.0, 0},
             {300, 1, 2.0, 0},
             {400, 1, 3.0, 0},
             {500, 2, 0.004, 1},
             {600, 2, 0.009, 1}, // the row was recorded: its meters' next readings wait
             {800, 0, 4.0, 1},
             {1000, 2, 0.005, 1},
             {1200, 0, 6.0, 2}, // the first meter's next reading: the row is recorded
             {1300, 1, 7.0, 2},
         },
         true, // the row under way is recorded as the run stops
         {0.0, 0.6, 1.0},
         {{1.0, 4.0, 6.0}, {2.0, kEmpty, 7.0}, {0.004, 0.005, kEmpty}, {200.0, kEmpty, kEmpty}},
         {0, 1, 1, 2}},
        {"one meter at an interval: each point at its reading",
         {1, 3, {{kCom3}, std::nullopt}},
         {{1100, 0, 0.5, 1}, {1500, 0, 0.7, 1}, {3400, 0, 0.9, 2}},
         false,
         {0.0, 2.0},
         {{0.5, 0.9}},
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorded = 0;
        start(c.plan);
        play(c.events);
        if (c.stopAtTheEnd) {
            recorder.stop();
        }
        EXPECT_EQ(asVector(recorder.points().timesSec()), c.times);
        ASSERT_EQ(recorder.points().channels(), c.cells.size());
        for (std::size_t channel = 0; channel < c.cells.size(); ++channel) {
            SCOPED_TRACE(channel);
            expectCells(recorder.points().values(channel), c.cells[channel]);
            EXPECT_EQ(recorder.missedPoints(channel), c.missed[channel]);
            // Each channel's figures are over its own cells that hold a number.
            double sum = 0.0;
            std::int64_t count = 0;
            for (const std::optional<double>& cell : c.cells[channel]) {
                sum += cell.value_or(0.0);
                count += cell ? 1 : 0;
            }
            const RunStatistics& figures = recorder.statistics(channel);
            EXPECT_EQ(figures.count(), count);
            ASSERT_TRUE(figures.mean());
            EXPECT_NEAR(*figures.mean(), sum / double(count), 1e-12 * std::abs(sum));
        }
        EXPECT_EQ(recorder.statistics(c.cells.size()).count(), 0) << "no such channel";
    }
}

TEST_F(BenchRun, ASilentMeterLeavesItsCellsEmptyWhileTheOthersGoOnAtTheirPace) {
    for (const std::uint16_t intervalSec : {1, 0}) {
        SCOPED_TRACE(intervalSec);
        start({intervalSec, 0, {{kCom1, kCom2, kCom3}, RatioChoice{"COM2", "COM1"}}});
        readFor(2s, {true, true, true});
        const auto rowsBefore = recorder.points().count();
        const std::int64_t missedBefore = recorder.missedPoints(1);
        readFor(4s, {true, false, true});
        // The row under way is recorded too, so that every row of the 4 s counts.
        recorder.stop();
        const auto rowsWhileSilent = recorder.points().count() - rowsBefore;
        // A row a second, or one for each reading of the first meter: 4 s of either.
        EXPECT_EQ(rowsWhileSilent, intervalSec == 1 ? 4 : 10);
        EXPECT_EQ(recorder.missedPoints(1) - missedBefore, rowsWhileSilent);
        EXPECT_EQ(recorder.missedPoints(3) - missedBefore, rowsWhileSilent) << "the ratio's";
        EXPECT_EQ(recorder.missedPoints(0), 0);
        EXPECT_EQ(recorder.missedPoints(2), 0);
        const auto silent = recorder.points().values(1).last(std::size_t(rowsWhileSilent));
        EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](double v) {
            return std::isnan(v);
        })) << "nothing repeated or invented";
        const auto answering = recorder.points().values(2).last(std::size_t(rowsWhileSilent));
        EXPECT_TRUE(std::none_of(answering.begin(), answering.end(),
                                 [](double v) { return std::isnan(v); }));
        const auto times = recorder.points().timesSec();
        for (std::size_t row = 1; row < times.size(); ++row) {
            EXPECT_NEAR(times[row] - times[row - 1], intervalSec == 1 ? 1.0 : 0.4, 1e-9) << row;
        }
    }
}

TEST_F(BenchRun, TheRatioIsInPercentWithUnitsConvertedAndEmptyWithoutBothNumbers) {
    struct Case {
        const char* what;
        PowerUnit numeratorUnit;
        std::optional<double> numerator;
        PowerUnit denominatorUnit;
        std::optional<double> denominator;
        std::optional<double> percent;
    };
    const PowerUnit mW = PowerUnit::Milliwatt;
    const PowerUnit W = PowerUnit::Watt;
    const Case cases[] = {
        {"mW over W", mW, 5.0, W, 0.010, 50.0},
        {"W over mW", W, 0.5, mW, 250.0, 200.0},
        {"mW over mW", mW, 3.0, mW, 4.0, 75.0},
        {"W over W", W, 1.0, W, 4.0, 25.0},
        {"a numerator at or below its zero", mW, -1.0, mW, 4.0, -25.0},
        {"a denominator of 0", mW, 5.0, W, 0.0, kEmpty},
        {"a denominator below 0", mW, 5.0, W, -0.001, kEmpty},
        {"no numerator", mW, kEmpty, W, 0.010, kEmpty},
        {"no denominator", mW, 5.0, W, kEmpty, kEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The denominator first on the bench, so that either may be the one that opens the row.
        start({1,
               2,
               {{{"COM1", c.denominatorUnit}, {"COM3", c.numeratorUnit}},
                RatioChoice{"COM3", "COM1"}}});
        clock.advance(1100ms);
        if (c.numerator) {
            recorder.takeReading(1, *c.numerator, clock.wallTimeMs());
        }
        if (c.denominator) {
            recorder.takeReading(0, *c.denominator, clock.wallTimeMs());
        }
        clock.advance(1s);
        recorder.followSchedule();
        ASSERT_EQ(recorder.points().count(), 1);
        expectCells(recorder.points().values(2), {c.percent});
        EXPECT_EQ(recorder.statistics(2).count(), c.percent ? 1 : 0);
        EXPECT_EQ(recorder.missedPoints(2), c.percent ? 0 : 1);
    }
}

TEST_F(BenchRun, TheLastRowEndsTheRunOnTimeWithTheCellsItHas) {
    start({1, 2, {{kCom1, kCom3}, std::nullopt}});
    play({{1100, 0, 1.0, 0}, {1200, 1, 0.001, 1}, {2100, 0, 2.0, 1}, {2900, kNoReading, 0, 1}});
    EXPECT_EQ(recorder.state(), RunState::Running) << "the last row waits for its readings";
    play({{3000, kNoReading, 0, 2}});
    EXPECT_EQ(recorder.state(), RunState::Stopped);
    EXPECT_EQ(ended, 1);
    expectCells(recorder.points().values(1), {0.001, kEmpty});
    EXPECT_EQ(recorder.missedPoints(1), 1);

    // With no meter answering, the run ends at its last row's time without waiting.
    start({1, 2, {{kCom1, kCom3}, std::nullopt}});
    play({{1100, 0, 1.0, 2}, {2100, 0, 2.0, 3}});
    recorder.setMeterAnswering(0, false);
    recorder.setMeterAnswering(1, false);
    recorder.followSchedule();
    EXPECT_EQ(recorder.state(), RunState::Stopped);
    EXPECT_EQ(recorded, 4);
    expectCells(recorder.points().values(0), {1.0, 2.0});
}

TEST_F(BenchRun, AMeterThatDoesNotAnswerCostsTheOthersNoCellInAnyRow) {
    start({1, 3, {{kCom1, kCom2, kCom3}, RatioChoice{"COM3", "COM1"}}});
    recorder.setMeterAnswering(1, false);
    play({
        {1100, 0, 1.0, 0},
        {1300, 2, 0.0005, 1}, // every meter that answers has its cell
        {2100, 0, 2.0, 1},
        {2300, 2, 0.001, 2},
        {3100, 0, 4.0, 2}, // the last row waits for the others' readings too
        {3300, 2, 0.001, 3},
    });
    EXPECT_EQ(recorder.state(), RunState::Stopped);
    EXPECT_EQ(ended, 1);
    expectCells(recorder.points().values(0), {1.0, 2.0, 4.0});
    expectCells(recorder.points().values(1), {kEmpty, kEmpty, kEmpty});
    expectCells(recorder.points().values(2), {0.0005, 0.001, 0.001});
    expectCells(recorder.points().values(3), {50.0, 50.0, 25.0});
    EXPECT_EQ(recorder.missedPoints(0), 0);
    EXPECT_EQ(recorder.missedPoints(1), 3);
    EXPECT_EQ(recorder.missedPoints(2), 0);
    EXPECT_EQ(recorder.missedPoints(3), 0);

    // Lost while a row waits for it, a meter holds that row no longer.
    start({1, 0, {{kCom1, kCom2, kCom3}, std::nullopt}});
    recorded = 0;
    play({{1100, 0, 1.0, 0}, {1200, 2, 0.001, 0}});
    recorder.setMeterAnswering(1, false);
    recorder.followSchedule();
    EXPECT_EQ(recorded, 1);
    expectCells(recorder.points().values(2), {0.001});
}

// At interval 0 the first meter's readings set the rows, and each other meter's reading taken
// after one, or with it (less than half a reading period before), fills that row, in whichever
// order the two come: a meter joined through another program reads at the same moments as this
// program's own, and its reading comes through the holder's socket.
TEST_F(BenchRun, AtIntervalZeroAReadingTakenWithTheFirstMetersFillsItsRowWhicheverComesFirst) {
    struct Arrival {
        std::size_t meter;
        double power;
        // When the meter took it, in milliseconds from the first.
        int takenMs;
    };
    struct Case {
        const char* what;
        std::vector<Arrival> arrivals;
        Cells second;
    };
    const Case cases[] = {
        {"read at the first meter's moments, coming before or after its readings",
         {{0, 1.0, 0},
          {1, 11.0, 0},
          {1, 12.0, 400},
          {0, 2.0, 400},
          {1, 13.0, 798},
          {0, 3.0, 800},
          {0, 4.0, 1200},
          {1, 14.0, 1201}},
         {11.0, 12.0, 13.0, 14.0}},
        {"read faster: a reading taken well before the next row stays out of it",
         {{0, 1.0, 0},
          {1, 11.0, 100},
          {1, 12.0, 500},
          {0, 2.0, 800},
          {1, 13.0, 900},
          {0, 3.0, 1600}},
         {11.0, 13.0, kEmpty}},
        {"a reading taken well before its row and come after it fills nothing",
         {{0, 1.0, 0}, {1, 11.0, 50}, {0, 2.0, 800}, {1, 12.0, 500}},
         {11.0, kEmpty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({0, 0, {{kCom1, kCom2}, std::nullopt}});
        const std::int64_t firstMs = clock.wallTimeMs();
        for (const Arrival& arrival : c.arrivals) {
            recorder.takeReading(arrival.meter, arrival.power, firstMs + arrival.takenMs);
        }
        recorder.stop();
        expectCells(recorder.points().values(1), c.second);
        EXPECT_EQ(recorder.missedPoints(1), std::count(c.second.begin(), c.second.end(), kEmpty));
    }
}

TEST_F(BenchRun, ARunWhoseChannelsCannotBeRecordedIsRefusedAndTheLastOneKept) {
    start({0, 5, {{kCom1, kCom3}, std::nullopt}});
    recorder.takeReading(0, 1.0, clock.wallTimeMs());
    recorder.takeReading(1, 2.0, clock.wallTimeMs());
    ASSERT_EQ(recorder.points().count(), 1);

    const RunPlan unknownPort{0, 5, {{kCom1, kCom3}, RatioChoice{"COM2", "COM1"}}};
    EXPECT_FALSE(recorder.start(unknownPort, *RunRecorder::bufferFor(unknownPort)));
    const RunPlan fewCells{0, 5, {{kCom1, kCom2, kCom3}, std::nullopt}};
    EXPECT_FALSE(recorder.start(fewCells, *RunBuffer::allocate(10, 2)));
    EXPECT_EQ(recorder.state(), RunState::Running);
    EXPECT_EQ(recorder.points().count(), 1);

    recorder.takeReading(0, 4.0, clock.wallTimeMs());
    recorder.takeReading(2, 3.0, clock.wallTimeMs());
    recorder.takeReading(1, std::numeric_limits<double>::quiet_NaN(), clock.wallTimeMs());
    EXPECT_EQ(recorder.points().count(), 1) << "no meter 2 on this bench, and NaN is no reading";
    recorder.takeReading(1, 5.0, clock.wallTimeMs());
    EXPECT_EQ(recorder.points().count(), 2);
}

TEST_F(BenchRun, ARunOfSeveralChannelsShownFromItsFileHasTheFiguresOfTheSameRunRecorded) {
    const RunPlan plan{1, 10, {{kCom1, kCom3}, RatioChoice{"COM1", "COM3"}}};
    start(plan);
    play({{1100, 0, 10.0, 0},
          {1300, 1, 0.020, 1},
          {2200, 1, 0.030, 1},
          {4100, 0, 12.0, 2},
          {4200, 1, 0.050, 3},
          {5300, 0, 13.0, 3},
          {5400, 1, 0.040, 4}});
    recorder.stop();
    const RunBuffer& points = recorder.points();
    std::vector<std::vector<double>> columns;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        columns.push_back(asVector(points.values(channel)));
    }
    const std::vector<double> recordedTimes = asVector(recorder.points().timesSec());
    std::vector<RunStatistics> recordedFigures;
    std::vector<std::int64_t> recordedMissed;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        recordedFigures.push_back(recorder.statistics(channel));
        recordedMissed.push_back(recorder.missedPoints(channel));
    }

    FinishedRun run{1, columns[0], recordedTimes, {}, {}, {}, recordedMissed[0], 6.5};
    run.channels = plan.channels;
    run.moreChannels = {{columns[1], recordedMissed[1]}, {columns[2], recordedMissed[2]}};
    std::optional<RunBuffer> buffer = RunRecorder::bufferFor(run);
    ASSERT_TRUE(buffer);
    recorder.showFinishedRun(run, std::move(*buffer));

    EXPECT_EQ(recorder.plan().channels, plan.channels);
    EXPECT_EQ(asVector(recorder.points().timesSec()), recordedTimes);
    for (std::size_t channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        expectCells(recorder.points().values(channel), cellsOf(columns[channel]));
        const RunStatistics& figures = recorder.statistics(channel);
        EXPECT_EQ(figures.count(), recordedFigures[channel].count());
        EXPECT_EQ(figures.mean(), recordedFigures[channel].mean());
        EXPECT_EQ(figures.standardDeviation(), recordedFigures[channel].standardDeviation());
        EXPECT_EQ(figures.driftPctPerHour(), recordedFigures[channel].driftPctPerHour());
        EXPECT_EQ(recorder.missedPoints(channel), recordedMissed[channel]);
    }
    EXPECT_EQ(recordedMissed, (std::vector<std::int64_t>{2, 1, 2}));
}

TEST_F(BenchRun, AChannelAFileDoesNotHoldIsEmpty) {
    const std::vector<double> first{1.0, 2.0, 3.0};
    const std::vector<double> shortSecond{0.5};
    const std::vector<double> timesSec{0.0, 1.0, 2.0};
    FinishedRun run{1, first, timesSec, {}, {}, {}, 0, 3.0};
    run.channels = {{kCom1, kCom2, kCom3}, std::nullopt};
    run.moreChannels = {{shortSecond, 4}};
    recorder.showFinishedRun(run, *RunRecorder::bufferFor(run));
    expectCells(recorder.points().values(1), {0.5, kEmpty, kEmpty});
    expectCells(recorder.points().values(2), {kEmpty, kEmpty, kEmpty});
    EXPECT_EQ(recorder.missedPoints(1), 4);
    EXPECT_EQ(recorder.missedPoints(2), 0);
    EXPECT_FALSE(recorder.statistics(2).mean());
}

} // namespace
} // namespace bench_run_test

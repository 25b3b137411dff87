// SPDX-License-Identifier: MIT
// A run: its state, its schedule of rows in true seconds with the gaps an outage leaves, its rows
// in memory with their clock times and a cell per channel (each of the bench's meters, and the
// ratio of two), and each channel's figures. Fed with each meter's accepted readings and the
// clock; tells its listener of each recorded row and of the run's end.
#pragma once

#include "clock.h"
#include "run_buffer.h"
#include "run_channels.h"
#include "run_settings.h"
#include "run_state.h"
#include "run_statistics.h"
#include "run_timing.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What a run is asked to be at Start: seconds between rows (0: the first meter's every accepted
// reading a row), its rows (0 or less: no end of its own but its buffer's), and its channels.
struct RunPlan {
    std::uint16_t intervalSec = 60;
    std::int32_t totalPoints = 60;
    RunChannels channels{};
};

// A channel after the first of a run read back.
struct FinishedChannel {
    // One cell per row, a quiet NaN where the channel has no number.
    std::span<const double> values;
    std::int64_t missedPoints = 0;
};

// A run that ended elsewhere (read back from its file), to be shown as the last run.
struct FinishedRun {
    std::uint16_t intervalSec = 0;
    // The first channel's cells, one per row; a quiet NaN where it has no number.
    std::span<const double> values;
    // One per row.
    std::span<const double> timesSec;
    // One per row, or none when the file kept no clock times.
    std::span<const std::int64_t> clockTimesMs;
    // Invalid, and nothing, where the file does not say.
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    // The first channel's.
    std::int64_t missedPoints = 0;
    double runningSec = 0.0;
    // Its channels; the ones after the first below, in channel order (one missing is empty).
    RunChannels channels{};
    std::vector<FinishedChannel> moreChannels{};
};

class RunRecorder {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // The newest point is in points(); the statistics include it.
        virtual void pointRecorded() = 0;
        // The run stopped by itself: its points are done, its time is up, or its buffer is full.
        virtual void runEnded() = 0;
        // The points still to record changed with the passing time.
        virtual void pointsLeftChanged() = 0;
    };

    // Room beyond the run's own points; it bounds a run that has no end of its own.
    static constexpr std::int64_t kSpareSamples = 1000;
    // The most points a run ever holds: the buffer of the largest run the settings allow. A saved
    // run with more is none this program wrote.
    static constexpr std::int64_t kMaxRunPoints = kMaxPoints + kSpareSamples;

    RunRecorder(Clock& clock, Listener& listener) : m_clock(clock), m_listener(listener) {}

    // Room for a run of the plan, or nothing when memory is short; had before anything changes,
    // so a run that cannot be held leaves the last run in place.
    static std::optional<RunBuffer> bufferFor(const RunPlan& plan);
    // Room for a run read back: its rows and its channels.
    static std::optional<RunBuffer> bufferFor(const FinishedRun& run);
    // Starts the run in `buffer` (from bufferFor(plan)), replacing the last run's points; its
    // running time starts now. False, and nothing changed, for a plan whose channels are not
    // valid (channelsValid) or a buffer without a cell for each of them.
    bool start(const RunPlan& plan, RunBuffer buffer);
    // Pausing stops the running time; resuming goes on with everything as it was.
    void pause();
    void resume();
    // Ends the run where it stands, keeping its points: the row under way is recorded with the
    // cells it has.
    void stop();
    // Lets go of the points, as closing the window does.
    void releasePoints();
    // Shows `run` as the last run, stopped, in `buffer` (room for its rows and channels),
    // replacing the last run's points: its rows with their times, its start and end, and each
    // channel's figures by the same rules as a recorded run's, and its running time as given.
    void showFinishedRun(const FinishedRun& run, RunBuffer buffer);

    // An accepted reading of the bench's meter `meter` (its place in the plan's meters) and the
    // clock time it was taken at (milliseconds since the epoch, as the meter that took it stamped
    // it): the meter's cell of the row it falls in. At an interval, row k is due k intervals into
    // the run and takes each meter's first reading at or after its time and before the next
    // row's, never one for a time already past; at interval 0 each reading of the first meter
    // opens a row, and the others' first readings taken after it fill that row, one taken with it
    // (less than half a reading period before) too, even when it came first. A row is recorded once
    // every meter that answers has its cell, once the next row's time (the first meter's next
    // reading) comes, or when the run ends; a reading that is no number fills nothing.
    void takeReading(std::size_t meter, double power, std::int64_t clockMs);
    // The first meter's reading: the only meter of a run that names none.
    void takeReading(double power, std::int64_t clockMs) { takeReading(0, power, clockMs); }
    // Records the first meter's reading as the next row, whether or not one is due.
    void recordPoint(double power, std::int64_t clockMs);
    // Whether the bench's meter `meter` answers now; each does from Start until told otherwise.
    // A row waits for the cells of the meters that answer, never for one that does not.
    void setMeterAnswering(std::size_t meter, bool answering);
    // The run's schedule as time passes, with or without readings: the row whose time is up, or
    // that has the cells of every meter that answers, recorded, the points left, and the end of
    // the run once its time is up (with no meter answering, without waiting for the last row's
    // readings).
    void followSchedule();

    RunState state() const { return m_state; }
    const RunPlan& plan() const { return m_plan; }
    // The recorded rows; points().values(channel) is a channel's cells.
    const RunBuffer& points() const { return m_points; }
    std::int32_t pointsLeft() const { return m_pointsLeft; }
    // A channel's figures over its cells that hold a number: by default the first channel's, a
    // one-meter run's only one. Empty for a channel the run does not have.
    const RunStatistics& statistics(std::size_t channel = 0) const;
    // A channel's points whose time passed while no reading came for it (its meter lost or
    // silent; for the ratio, a row without its number), the first channel's by default.
    std::int64_t missedPoints(std::size_t channel = 0) const;
    // Seconds of running time: pauses leave them out, and they stand still once the run ends.
    double runningSec() const;
    // When the run started and, once it has, when it ended.
    const QDateTime& startedAt() const { return m_startedAt; }
    const std::optional<QDateTime>& endedAt() const { return m_endedAt; }

private:
    void takeReadingOnSchedule(std::size_t meter, double power, std::int64_t clockMs);
    void takeReadingAtEveryReading(std::size_t meter, double power, std::int64_t clockMs);
    // The held readings taken with the row just opened fill it; the others are too old for any.
    void fillFromHeldReadings();
    // A row under way from now, its cells empty.
    void openRow(double timeSec, std::int64_t clockMs);
    // The meter's cell of the row under way, unless it has one; the row is recorded once every
    // meter that answers has its cell.
    void fillCell(std::size_t meter, double power);
    bool rowComplete() const;
    // Records the row under way, if any, and ends the run when it was the last or filled the
    // buffer.
    void recordRow();
    // Stores the row under way, if any, with its ratio, counts its cells in each channel's
    // figures and its empty ones as missed, and tells the listener. False when nothing was stored.
    bool storeRow();
    void finish();
    void end();
    // Counts the rows due before `due` that were never recorded as missed by every channel.
    void missUpTo(std::int64_t due);
    // Each channel's figures and missed points starting afresh, for `channels` channels.
    void resetChannels(std::size_t channels);

    Clock& m_clock;
    Listener& m_listener;
    RunState m_state = RunState::Stopped;
    RunPlan m_plan;
    std::optional<RatioMeters> m_ratio;
    RunBuffer m_points;
    RunTiming m_timing;
    // The due number of the last row opened (row k is due k intervals into the run).
    std::int64_t m_lastRecordedDue = 0;
    std::int32_t m_pointsLeft = 60;
    // One per channel, had at Start: recording never allocates.
    std::vector<RunStatistics> m_statistics = std::vector<RunStatistics>(1);
    std::vector<std::int64_t> m_missedPoints = std::vector<std::int64_t>(1, 0);
    // The row under way: a cell per channel (NaN while empty) and its times.
    std::vector<double> m_row;
    bool m_rowOpen = false;
    double m_rowTimeSec = 0.0;
    std::int64_t m_rowClockMs = 0;
    // One per meter, had at Start.
    std::vector<bool> m_answering;
    // At interval 0, each meter's newest reading that found no cell: the next row's, if the
    // first meter's reading that opens it was taken with it.
    struct HeldReading {
        double power = 0.0;
        std::int64_t clockMs = 0;
    };
    std::vector<std::optional<HeldReading>> m_heldReadings;
    QDateTime m_startedAt;
    std::optional<QDateTime> m_endedAt;
};

// SPDX-License-Identifier: MIT
// A run: its state, its schedule of points in true seconds with the gaps an outage leaves, its
// points in memory with their clock times, and their figures (the readouts' and the stability
// figures, one set). Fed with accepted readings and the clock; tells its listener of each recorded
// point and of the run's end.
#pragma once

#include "clock.h"
#include "run_buffer.h"
#include "run_settings.h"
#include "run_state.h"
#include "run_statistics.h"
#include "run_timing.h"

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <span>

// What a run is asked to be at Start: seconds between points (0: every accepted reading a point)
// and its points (0 or less: no end of its own but its buffer's).
struct RunPlan {
    std::uint16_t intervalSec = 60;
    std::int32_t totalPoints = 60;
};

// A run that ended elsewhere (read back from its file), to be shown as the last run.
struct FinishedRun {
    std::uint16_t intervalSec = 0;
    std::span<const double> values;
    // One per value.
    std::span<const double> timesSec;
    // One per value, or none when the file kept no clock times.
    std::span<const std::int64_t> clockTimesMs;
    // Invalid, and nothing, where the file does not say.
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    std::int64_t missedPoints = 0;
    double runningSec = 0.0;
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
    // Starts the run in `buffer`, replacing the last run's points; its running time starts now.
    void start(const RunPlan& plan, RunBuffer buffer);
    // Pausing stops the running time; resuming goes on with everything as it was.
    void pause();
    void resume();
    // Ends the run where it stands, keeping its points.
    void stop();
    // Lets go of the points, as closing the window does.
    void releasePoints();
    // Shows `run` as the last run, stopped, in `buffer` (room for its values), replacing the last
    // run's points: its points with their times, its start and end, and its figures by the same
    // rules as a recorded run's, and its running time as given.
    void showFinishedRun(const FinishedRun& run, RunBuffer buffer);

    // An accepted reading and the clock time it was taken at (milliseconds since the epoch, as
    // the meter that took it stamped it): a point when one is due (every reading at interval 0;
    // otherwise the first reading at or after a point's time, never one for a time already past).
    void takeReading(double power, std::int64_t clockMs);
    // Records the reading as the next point, whether or not one is due.
    void recordPoint(double power, std::int64_t clockMs);
    // The run's schedule as time passes, with or without readings: the points left, and the end
    // of the run once its time is up (with the meter lost, without waiting for its last reading).
    void followSchedule(bool meterAnswering);

    RunState state() const { return m_state; }
    const RunPlan& plan() const { return m_plan; }
    const RunBuffer& points() const { return m_points; }
    std::int32_t pointsLeft() const { return m_pointsLeft; }
    const RunStatistics& statistics() const { return m_statistics; }
    // Points whose time passed while no reading came (the meter lost or silent).
    std::int64_t missedPoints() const { return m_missedPoints; }
    // Seconds of running time: pauses leave them out, and they stand still once the run ends.
    double runningSec() const;
    // When the run started and, once it has, when it ended.
    const QDateTime& startedAt() const { return m_startedAt; }
    const std::optional<QDateTime>& endedAt() const { return m_endedAt; }

private:
    // Stores a point and counts it in the figures.
    void storePoint(double power, double timeSec, std::int64_t clockMs);
    void finish();
    void end();
    // Counts the points due before `due` that were never recorded.
    void missUpTo(std::int64_t due);

    Clock& m_clock;
    Listener& m_listener;
    RunState m_state = RunState::Stopped;
    RunPlan m_plan;
    RunBuffer m_points;
    RunTiming m_timing;
    // The due number of the last point recorded (point k is due k intervals into the run).
    std::int64_t m_lastRecordedDue = 0;
    std::int32_t m_pointsLeft = 60;
    RunStatistics m_statistics;
    std::int64_t m_missedPoints = 0;
    QDateTime m_startedAt;
    std::optional<QDateTime> m_endedAt;
};

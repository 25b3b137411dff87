// SPDX-License-Identifier: MIT
// A run: its state, its schedule of points, its points in memory and their statistics.
#include "run_recorder.h"

#include <algorithm>

std::optional<RunBuffer> RunRecorder::bufferFor(const RunPlan& plan) {
    return RunBuffer::allocate(std::max<std::int64_t>(plan.totalPoints, 0) + kSpareSamples);
}

void RunRecorder::start(const RunPlan& plan, RunBuffer buffer) {
    m_plan = plan;
    m_pointsLeft = plan.totalPoints;
    m_points = std::move(buffer);
    m_lastRecordedDue = 0;
    m_statistics = RunStatistics();
    m_missedPoints = 0;
    m_startedAt = m_clock.wallTime();
    m_endedAt.reset();
    m_timing.start(m_clock.now());
    m_state = RunState::Running;
}

void RunRecorder::pause() {
    if (m_state == RunState::Running) {
        m_state = RunState::Paused;
        m_timing.pause(m_clock.now());
    }
}

void RunRecorder::resume() {
    if (m_state == RunState::Paused) {
        m_state = RunState::Running;
        m_timing.resume(m_clock.now());
    }
}

void RunRecorder::stop() {
    if (m_state != RunState::Stopped && m_plan.intervalSec > 0) {
        // The point due now may still be waiting for its reading; only those before it are missed.
        std::int64_t due = m_timing.duePoints(m_plan.intervalSec, m_clock.now());
        if (m_plan.totalPoints > 0) {
            due = std::min<std::int64_t>(due, m_plan.totalPoints + 1);
        }
        missUpTo(due);
    }
    end();
}

void RunRecorder::releasePoints() {
    m_points = RunBuffer();
}

void RunRecorder::showFinishedRun(const FinishedRun& run, RunBuffer buffer) {
    end();
    m_plan = RunPlan{run.intervalSec, static_cast<std::int32_t>(run.values.size())};
    m_pointsLeft = 0;
    m_points = std::move(buffer);
    m_statistics = RunStatistics();
    const bool clockKnown = run.clockTimesMs.size() >= run.values.size();
    for (std::size_t i = 0; i < run.values.size() && !m_points.full(); ++i) {
        storePoint(run.values[i], run.timesSec[i],
                   clockKnown ? run.clockTimesMs[i] : kUnknownWallTimeMs);
    }
    m_missedPoints = run.missedPoints;
    m_startedAt = run.startedAt;
    m_endedAt = run.endedAt;
    // A running time that stands still, as a stopped run's does.
    const Clock::TimePoint now = m_clock.now();
    m_timing.start(now - std::chrono::duration_cast<RunTiming::Duration>(
                             std::chrono::duration<double>(run.runningSec)));
    m_timing.pause(now);
}

void RunRecorder::takeReading(double power, std::int64_t clockMs) {
    if (m_state != RunState::Running) {
        return;
    }
    if (m_plan.intervalSec == 0) {
        recordPoint(power, clockMs);
        return;
    }
    // A point is the first reading at or after its time. A point whose time passed without a
    // reading (the meter lost, or silent) stays missing: it is never taken from a later reading,
    // which would put that reading at a time it was not measured.
    const std::int64_t due = m_timing.duePoints(m_plan.intervalSec, m_clock.now());
    const bool pastTheLastPoint = m_plan.totalPoints > 0 && due > m_plan.totalPoints;
    if (due > m_lastRecordedDue && !pastTheLastPoint) {
        missUpTo(due);
        m_lastRecordedDue = due;
        recordPoint(power, clockMs);
    }
}

void RunRecorder::recordPoint(double power, std::int64_t clockMs) {
    // Nothing is ever written past the buffer, nor after closing the window has released it.
    if (m_points.full()) {
        return;
    }
    // Each point keeps the time it was due, so a gap in the points shows as a gap in the times.
    const double timeSec = m_plan.intervalSec == 0
                               ? m_timing.stampPointSec(m_clock.now())
                               : static_cast<double>((m_lastRecordedDue - 1) * m_plan.intervalSec);
    // The reading's own clock time: one taken by another program's meter keeps that program's
    // time rather than the moment it arrived here.
    storePoint(power, timeSec, clockMs);
    if (m_plan.intervalSec == 0) {
        --m_pointsLeft;
    } else {
        m_pointsLeft = static_cast<std::int32_t>(m_plan.totalPoints - m_lastRecordedDue);
    }
    m_listener.pointRecorded();
    // A run without an end of its own ends as its buffer fills.
    if (m_pointsLeft == 0 || m_points.full()) {
        finish();
    }
    m_listener.pointsLeftChanged();
}

void RunRecorder::followSchedule(bool meterAnswering) {
    if (m_state != RunState::Running || m_plan.intervalSec == 0) {
        return;
    }
    const std::int64_t due = m_timing.duePoints(m_plan.intervalSec, m_clock.now());
    if (m_plan.totalPoints > 0 && due >= m_plan.totalPoints) {
        // The last point is the reading that comes at its time. Without a meter, or once the
        // time for that reading has passed, the run ends on time without it.
        if (!meterAnswering || due > m_plan.totalPoints) {
            missUpTo(m_plan.totalPoints + 1);
            m_pointsLeft = 0;
            finish();
            m_listener.pointsLeftChanged();
        }
        return;
    }
    const auto left = static_cast<std::int32_t>(m_plan.totalPoints - due);
    if (left != m_pointsLeft) {
        m_pointsLeft = left;
        m_listener.pointsLeftChanged();
    }
}

double RunRecorder::runningSec() const {
    return std::chrono::duration<double>(m_timing.runningTime(m_clock.now())).count();
}

void RunRecorder::storePoint(double power, double timeSec, std::int64_t clockMs) {
    m_points.append(power, timeSec, clockMs);
    m_statistics.add(timeSec, power);
}

void RunRecorder::finish() {
    end();
    m_listener.runEnded();
}

void RunRecorder::end() {
    if (m_state != RunState::Stopped) {
        m_endedAt = m_clock.wallTime();
        m_timing.pause(m_clock.now());
    }
    m_state = RunState::Stopped;
}

void RunRecorder::missUpTo(std::int64_t due) {
    if (due > m_lastRecordedDue + 1) {
        m_missedPoints += due - m_lastRecordedDue - 1;
    }
}

// SPDX-License-Identifier: MIT
// A run: its state, its schedule of rows, its rows in memory and each channel's statistics.
#include "run_recorder.h"

#include "polling_pace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kEmptyCell = std::numeric_limits<double>::quiet_NaN();

// A reading stamped less than half a reading period before the first meter's was taken with it:
// each meter reads once a period, so it is nearer that reading than any other. Programs that
// tick at the same pace tick at the same moments (the system lines their timers up), so a meter
// joined through its holder reads with the first meter, and its reading may come first.
constexpr std::int64_t kTakenTogetherMs = (kReadingPeriod / 2).count();

// A channel of a run read back: the first, one of the others, or an empty one the file lacks.
FinishedChannel finishedChannel(const FinishedRun& run, std::size_t channel) {
    if (channel == 0) {
        return {run.values, run.missedPoints};
    }
    return channel - 1 < run.moreChannels.size() ? run.moreChannels[channel - 1]
                                                 : FinishedChannel();
}

} // namespace

std::optional<RunBuffer> RunRecorder::bufferFor(const RunPlan& plan) {
    return RunBuffer::allocate(std::max<std::int64_t>(plan.totalPoints, 0) + kSpareSamples,
                               plan.channels.count());
}

std::optional<RunBuffer> RunRecorder::bufferFor(const FinishedRun& run) {
    return RunBuffer::allocate(
        static_cast<std::int64_t>(std::min(run.values.size(), run.timesSec.size())),
        run.channels.count());
}

bool RunRecorder::start(const RunPlan& plan, RunBuffer buffer) {
    if (!channelsValid(plan.channels) || buffer.channels() < plan.channels.count()) {
        return false;
    }
    m_plan = plan;
    m_ratio = ratioMeters(plan.channels);
    m_pointsLeft = plan.totalPoints;
    m_points = std::move(buffer);
    m_lastRecordedDue = 0;
    resetChannels(plan.channels.count());
    m_row.assign(plan.channels.count(), kEmptyCell);
    m_rowOpen = false;
    m_answering.assign(plan.channels.meterCount(), true);
    m_heldReadings.assign(plan.channels.meterCount(), std::nullopt);
    m_startedAt = m_clock.wallTime();
    m_endedAt.reset();
    m_timing.start(m_clock.now());
    m_state = RunState::Running;
    return true;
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
    if (m_state != RunState::Stopped) {
        // Stopped by the operator, the run does not end by itself even when the row under way
        // was its last.
        storeRow();
        if (m_plan.intervalSec > 0) {
            // The row due now may still be waiting for its readings; only those before it are
            // missed.
            std::int64_t due = m_timing.duePoints(m_plan.intervalSec, m_clock.now());
            if (m_plan.totalPoints > 0) {
                due = std::min<std::int64_t>(due, m_plan.totalPoints + 1);
            }
            missUpTo(due);
        }
    }
    end();
}

void RunRecorder::releasePoints() {
    m_points = RunBuffer();
}

void RunRecorder::showFinishedRun(const FinishedRun& run, RunBuffer buffer) {
    end();
    const std::size_t rows = std::min(run.values.size(), run.timesSec.size());
    const std::size_t channels = run.channels.count();
    m_plan = RunPlan{run.intervalSec, static_cast<std::int32_t>(rows), run.channels};
    m_ratio.reset();
    m_pointsLeft = 0;
    m_points = std::move(buffer);
    m_rowOpen = false;
    std::vector<FinishedChannel> columns;
    for (std::size_t channel = 0; channel < channels; ++channel) {
        columns.push_back(finishedChannel(run, channel));
    }
    m_row.assign(channels, kEmptyCell);
    const bool clockKnown = run.clockTimesMs.size() >= rows;
    for (std::size_t i = 0; i < rows && !m_points.full(); ++i) {
        for (std::size_t channel = 0; channel < channels; ++channel) {
            const std::span<const double> cells = columns[channel].values;
            m_row[channel] = i < cells.size() ? cells[i] : kEmptyCell;
        }
        m_points.append(m_row, run.timesSec[i],
                        clockKnown ? run.clockTimesMs[i] : kUnknownWallTimeMs);
    }
    resetChannels(channels);
    for (std::size_t channel = 0; channel < channels; ++channel) {
        m_statistics[channel] = statisticsOfCells(m_points.values(channel), m_points.timesSec());
        m_missedPoints[channel] = columns[channel].missedPoints;
    }
    m_startedAt = run.startedAt;
    m_endedAt = run.endedAt;
    // A running time that stands still, as a stopped run's does.
    const Clock::TimePoint now = m_clock.now();
    m_timing.start(now - std::chrono::duration_cast<RunTiming::Duration>(
                             std::chrono::duration<double>(run.runningSec)));
    m_timing.pause(now);
}

void RunRecorder::takeReading(std::size_t meter, double power, std::int64_t clockMs) {
    if (m_state != RunState::Running || meter >= m_plan.channels.meterCount() ||
        !std::isfinite(power)) {
        return;
    }
    if (m_plan.intervalSec == 0) {
        takeReadingAtEveryReading(meter, power, clockMs);
    } else {
        takeReadingOnSchedule(meter, power, clockMs);
    }
}

void RunRecorder::takeReadingOnSchedule(std::size_t meter, double power, std::int64_t clockMs) {
    // A row takes the first readings at or after its time. A row whose time passed without a
    // meter's reading keeps that cell empty: it is never taken from a later reading, which
    // would put that reading at a time it was not measured.
    const std::int64_t due = m_timing.duePoints(m_plan.intervalSec, m_clock.now());
    if (m_rowOpen && due > m_lastRecordedDue) {
        recordRow();
    }
    if (m_state != RunState::Running) {
        return;
    }
    const bool pastTheLastPoint = m_plan.totalPoints > 0 && due > m_plan.totalPoints;
    if (!m_rowOpen && due > m_lastRecordedDue && !pastTheLastPoint) {
        missUpTo(due);
        m_lastRecordedDue = due;
        // Each row keeps the time it was due, so a gap in the rows shows as a gap in the times.
        openRow(static_cast<double>((due - 1) * m_plan.intervalSec), clockMs);
    }
    fillCell(meter, power);
}

void RunRecorder::takeReadingAtEveryReading(std::size_t meter, double power, std::int64_t clockMs) {
    if (meter == 0) {
        recordRow();
        if (m_state != RunState::Running) {
            return;
        }
        openRow(m_timing.stampPointSec(m_clock.now()), clockMs);
        fillFromHeldReadings();
        fillCell(0, power);
        return;
    }
    // A reading taken before the row's first, or one for a meter whose cell the row has, may
    // belong to the next row.
    if (m_rowOpen && std::isnan(m_row[meter]) && clockMs > m_rowClockMs - kTakenTogetherMs) {
        fillCell(meter, power);
    } else {
        m_heldReadings[meter] = HeldReading{power, clockMs};
    }
}

void RunRecorder::fillFromHeldReadings() {
    for (std::size_t meter = 1; meter < m_heldReadings.size(); ++meter) {
        const std::optional<HeldReading> held = std::exchange(m_heldReadings[meter], std::nullopt);
        if (held && held->clockMs > m_rowClockMs - kTakenTogetherMs) {
            m_row[meter] = held->power;
        }
    }
}

void RunRecorder::recordPoint(double power, std::int64_t clockMs) {
    recordRow();
    // Nothing is ever written past the buffer, nor after closing the window has released it.
    if (m_points.full()) {
        return;
    }
    openRow(m_plan.intervalSec == 0
                ? m_timing.stampPointSec(m_clock.now())
                : static_cast<double>((m_lastRecordedDue - 1) * m_plan.intervalSec),
            clockMs);
    m_row[0] = power;
    recordRow();
}

void RunRecorder::setMeterAnswering(std::size_t meter, bool answering) {
    if (meter < m_answering.size()) {
        m_answering[meter] = answering;
    }
}

void RunRecorder::followSchedule() {
    if (m_state != RunState::Running) {
        return;
    }
    // A meter the row waited for is lost: the row has all it will get.
    if (m_rowOpen && rowComplete()) {
        recordRow();
    }
    if (m_state != RunState::Running || m_plan.intervalSec == 0) {
        return;
    }
    const std::int64_t due = m_timing.duePoints(m_plan.intervalSec, m_clock.now());
    const bool meterAnswering = std::ranges::find(m_answering, true) != m_answering.end();
    // The last row takes the readings that come at its time. Without a meter, or once the time
    // for them has passed, the run ends on time with what it has.
    const bool lastRowsTimeUp = m_plan.totalPoints > 0 && due >= m_plan.totalPoints &&
                                (!meterAnswering || due > m_plan.totalPoints);
    if (m_rowOpen && (due > m_lastRecordedDue || lastRowsTimeUp)) {
        recordRow();
    }
    if (m_state != RunState::Running) {
        return;
    }
    if (m_plan.totalPoints > 0 && due >= m_plan.totalPoints) {
        if (lastRowsTimeUp) {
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

const RunStatistics& RunRecorder::statistics(std::size_t channel) const {
    static const RunStatistics kNoFigures;
    return channel < m_statistics.size() ? m_statistics[channel] : kNoFigures;
}

std::int64_t RunRecorder::missedPoints(std::size_t channel) const {
    return channel < m_missedPoints.size() ? m_missedPoints[channel] : 0;
}

double RunRecorder::runningSec() const {
    return std::chrono::duration<double>(m_timing.runningTime(m_clock.now())).count();
}

void RunRecorder::openRow(double timeSec, std::int64_t clockMs) {
    std::fill(m_row.begin(), m_row.end(), kEmptyCell);
    m_rowOpen = true;
    m_rowTimeSec = timeSec;
    m_rowClockMs = clockMs;
}

void RunRecorder::fillCell(std::size_t meter, double power) {
    if (!m_rowOpen || !std::isnan(m_row[meter])) {
        return;
    }
    m_row[meter] = power;
    if (rowComplete()) {
        recordRow();
    }
}

bool RunRecorder::rowComplete() const {
    for (std::size_t meter = 0; meter < m_answering.size(); ++meter) {
        if (m_answering[meter] && std::isnan(m_row[meter])) {
            return false;
        }
    }
    return true;
}

void RunRecorder::recordRow() {
    if (!storeRow()) {
        return;
    }
    if (m_plan.intervalSec == 0) {
        --m_pointsLeft;
    } else {
        m_pointsLeft = static_cast<std::int32_t>(m_plan.totalPoints - m_lastRecordedDue);
    }
    // A run without an end of its own ends as its buffer fills.
    if (m_pointsLeft == 0 || m_points.full()) {
        finish();
    }
    m_listener.pointsLeftChanged();
}

bool RunRecorder::storeRow() {
    if (!m_rowOpen) {
        return false;
    }
    m_rowOpen = false;
    // Nothing is ever written past the buffer, nor after closing the window has released it.
    if (m_points.full()) {
        return false;
    }
    if (m_ratio) {
        const auto& meters = m_plan.channels.meters;
        const std::optional<double> fraction =
            powerRatio(m_row[m_ratio->numerator], meters[m_ratio->numerator].unit,
                       m_row[m_ratio->denominator], meters[m_ratio->denominator].unit);
        m_row.back() = fraction ? ratioPercent(*fraction) : kEmptyCell;
    }
    // The row's first reading's own clock time: one taken by another program's meter keeps that
    // program's time rather than the moment it arrived here.
    m_points.append(m_row, m_rowTimeSec, m_rowClockMs);
    for (std::size_t channel = 0; channel < m_row.size(); ++channel) {
        if (std::isnan(m_row[channel])) {
            ++m_missedPoints[channel];
        } else {
            m_statistics[channel].add(m_rowTimeSec, m_row[channel]);
        }
    }
    m_listener.pointRecorded();
    return true;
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
        for (std::int64_t& missed : m_missedPoints) {
            missed += due - m_lastRecordedDue - 1;
        }
    }
}

void RunRecorder::resetChannels(std::size_t channels) {
    // Resized, not replaced: a channel's figures stay where they were for whoever holds them.
    m_statistics.resize(channels);
    std::fill(m_statistics.begin(), m_statistics.end(), RunStatistics());
    m_missedPoints.assign(channels, 0);
}

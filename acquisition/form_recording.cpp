// SPDX-License-Identifier: MIT
// Recording a run: a point when its time is due, into the buffer, the statistics and the chart.
#include "form1.h"

#include <algorithm>

void TForm1::CountReading() {
    if (RunState != kRunRunning) {
        return;
    }
    if (IntervalSec == 0) {
        RecordPoint();
        return;
    }
    // A point is the first reading at or after its time. A point whose time passed without a
    // reading (the meter lost, or silent) stays missing: it is never taken from a later reading,
    // which would put that reading at a time it was not measured.
    const std::int64_t due = m_runTiming.duePoints(IntervalSec, m_clock.now());
    const bool pastTheLastPoint = TotalPoints > 0 && due > TotalPoints;
    if (due > m_lastRecordedDue && !pastTheLastPoint) {
        m_lastRecordedDue = due;
        RecordPoint();
    }
}

void TForm1::RecordPoint() {
    // Nothing is ever written past the buffer, nor after closing the window has released it.
    if (!Samples || m_pointsStored >= m_sampleCapacity) {
        return;
    }
    const std::int32_t index = m_pointsStored;
    SumPower += Power;
    MaxPower = std::max(MaxPower, Power);
    MinPower = std::min(MinPower, Power);
    AverPower = SumPower / (index + 1);
    ShowMaxMinAver();
    Samples[index] = Power;
    // Each point keeps the time it was due, so a gap in the points shows as a gap in the times.
    m_pointTimesSec[index] = IntervalSec == 0
                                 ? m_runTiming.stampPointSec(m_clock.now())
                                 : static_cast<double>((m_lastRecordedDue - 1) * IntervalSec);
    m_pointsStored = index + 1;
    journalPoint(index);
    Series1->AddXY(index, Power);

    if (IntervalSec == 0) {
        --PointsLeft;
    } else {
        PointsLeft = static_cast<std::int32_t>(TotalPoints - m_lastRecordedDue);
    }
    // A run without an end of its own ends as its buffer fills.
    if (PointsLeft == 0 || m_pointsStored == m_sampleCapacity) {
        finishRun();
    }
    showTimeLeft();
}

void TForm1::followRunSchedule() {
    if (RunState != kRunRunning || IntervalSec == 0) {
        return;
    }
    const std::int64_t due = m_runTiming.duePoints(IntervalSec, m_clock.now());
    if (TotalPoints > 0 && due >= TotalPoints) {
        // The last point is the reading that comes at its time. Without a meter, or once the
        // time for that reading has passed, the run ends on time without it.
        if (m_linkState != LinkState::Answering || due > TotalPoints) {
            PointsLeft = 0;
            finishRun();
            showTimeLeft();
        }
        return;
    }
    const auto left = static_cast<std::int32_t>(TotalPoints - due);
    if (left != PointsLeft) {
        PointsLeft = left;
        showTimeLeft();
    }
}

void TForm1::finishRun() {
    BackToStopped();
    syncJournal();
    ShowRmsDev();
}

std::span<const double> TForm1::recordedSamples() const {
    if (!Samples) {
        return {};
    }
    return {Samples.get(), static_cast<std::size_t>(m_pointsStored)};
}

std::span<const double> TForm1::recordedPointTimes() const {
    if (!m_pointTimesSec) {
        return {};
    }
    return {m_pointTimesSec.get(), static_cast<std::size_t>(m_pointsStored)};
}

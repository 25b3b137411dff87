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
    if (Samples.full()) {
        return;
    }
    SumPower += Power;
    MaxPower = std::max(MaxPower, Power);
    MinPower = std::min(MinPower, Power);
    AverPower = SumPower / static_cast<double>(Samples.count() + 1);
    ShowMaxMinAver();
    // Each point keeps the time it was due, so a gap in the points shows as a gap in the times.
    const double timeSec = IntervalSec == 0
                               ? m_runTiming.stampPointSec(m_clock.now())
                               : static_cast<double>((m_lastRecordedDue - 1) * IntervalSec);
    Samples.append(Power, timeSec);
    journalNewestPoint();
    Series1->AddXY(static_cast<double>(Samples.count() - 1), Power);

    if (IntervalSec == 0) {
        --PointsLeft;
    } else {
        PointsLeft = static_cast<std::int32_t>(TotalPoints - m_lastRecordedDue);
    }
    // A run without an end of its own ends as its buffer fills.
    if (PointsLeft == 0 || Samples.full()) {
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

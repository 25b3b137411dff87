// SPDX-License-Identifier: MIT
// Recording a run: a point when its time is due, into the buffer, the statistics and the chart.
#include "form1.h"

#include <algorithm>

void TForm1::CountReading() {
    // One point per reading: after a gap in the readings the run catches up on the next ones,
    // each point being a reading of its own.
    if (RunState == kRunRunning &&
        m_runTiming.pointDue(m_pointsStored, IntervalSec, m_clock.now())) {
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
    m_pointTimesSec[index] = m_runTiming.stampPointSec(m_clock.now());
    m_pointsStored = index + 1;
    Series1->AddXY(index, Power);

    --PointsLeft;
    // A run without an end of its own ends as its buffer fills.
    if (PointsLeft == 0 || m_pointsStored == m_sampleCapacity) {
        BackToStopped();
        ShowRmsDev();
    }
    showTimeLeft();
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

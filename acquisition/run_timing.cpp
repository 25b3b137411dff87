// SPDX-License-Identifier: MIT
// A run's running time, which stands still while the run is paused, and when its points are due.
#include "run_timing.h"

void RunTiming::start(TimePoint now) {
    m_runningBeforeStretch = Duration::zero();
    m_stretchStart = now;
    m_paused = false;
    m_firstPointAt.reset();
}

void RunTiming::pause(TimePoint now) {
    if (m_paused) {
        return;
    }
    m_runningBeforeStretch += now - m_stretchStart;
    m_paused = true;
}

void RunTiming::resume(TimePoint now) {
    if (!m_paused) {
        return;
    }
    m_stretchStart = now;
    m_paused = false;
}

RunTiming::Duration RunTiming::runningTime(TimePoint now) const {
    return m_paused ? m_runningBeforeStretch : m_runningBeforeStretch + (now - m_stretchStart);
}

std::int64_t RunTiming::duePoints(std::uint16_t intervalSec, TimePoint now) const {
    const std::chrono::seconds interval{intervalSec};
    return runningTime(now) / interval;
}

double RunTiming::stampPointSec(TimePoint now) {
    const Duration running = runningTime(now);
    if (!m_firstPointAt) {
        m_firstPointAt = running;
    }
    // To the millisecond, as files write a point's time: the figures worked out from the points
    // are then the ones their file's rows give again.
    const auto sinceFirst =
        std::chrono::round<std::chrono::milliseconds>(running - *m_firstPointAt);
    return static_cast<double>(sinceFirst.count()) / 1000.0;
}

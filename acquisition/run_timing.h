// SPDX-License-Identifier: MIT
// A run's running time, which stands still while the run is paused, and when its points are due.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

class RunTiming {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    // Running time starts at zero and counts from now; no point has been stamped yet.
    void start(TimePoint now);
    // Pausing a paused run and resuming a running one change nothing.
    void pause(TimePoint now);
    void resume(TimePoint now);

    Duration runningTime(TimePoint now) const;

    // How many points have fallen due: point k of a run (k from 1) is due once k × intervalSec
    // seconds of running time have passed. Only for an interval of 1 s or more.
    std::int64_t duePoints(std::uint16_t intervalSec, TimePoint now) const;

    // With interval 0 every accepted reading is a point, timed by itself: seconds of running
    // time since the run's first point, to the nearest millisecond. The first call after start()
    // stamps that first point and gives 0.
    double stampPointSec(TimePoint now);

private:
    Duration m_runningBeforeStretch{};
    TimePoint m_stretchStart{};
    bool m_paused = true;
    std::optional<Duration> m_firstPointAt;
};

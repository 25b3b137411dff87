// SPDX-License-Identifier: MIT
// The real clock: the monotonic system clock and the local time of day.
#include "clock.h"

Clock::TimePoint SteadyClock::now() const {
    return std::chrono::steady_clock::now();
}

QDateTime SteadyClock::wallTime() const {
    return QDateTime::currentDateTime();
}

std::int64_t SteadyClock::wallTimeMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

// SPDX-License-Identifier: MIT
// The real clock: the monotonic system clock, a plain thread sleep, and the local time of day.
#include "clock.h"

#include <thread>

Clock::TimePoint SteadyClock::now() const {
    return std::chrono::steady_clock::now();
}

void SteadyClock::sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

QDateTime SteadyClock::wallTime() const {
    return QDateTime::currentDateTime();
}

std::int64_t SteadyClock::wallTimeMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

// SPDX-License-Identifier: MIT
// The clock seam: running time for the acquisition and the blocking waits of the meter dialogue.
#pragma once

#include <chrono>

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Blocks the calling (GUI) thread, as the meter's store command needs.
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

class SteadyClock final : public Clock {
public:
    TimePoint now() const override;
    void sleep(std::chrono::milliseconds duration) override;
};

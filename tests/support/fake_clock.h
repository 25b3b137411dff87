// SPDX-License-Identifier: MIT
// A clock that moves only when the test says so; its waits advance it instead of blocking.
#pragma once

#include "clock.h"

#include <vector>

class FakeClock final : public Clock {
public:
    TimePoint now() const override { return m_now; }
    void sleep(std::chrono::milliseconds duration) override {
        sleeps.push_back(duration);
        m_now += duration;
    }
    void advance(std::chrono::milliseconds duration) { m_now += duration; }

    std::vector<std::chrono::milliseconds> sleeps;

private:
    TimePoint m_now{std::chrono::hours(1)};
};

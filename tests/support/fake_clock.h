// SPDX-License-Identifier: MIT
// A clock that moves only when the test says so. Its time of day starts at a fixed local time
// and moves with it.
#pragma once

#include "clock.h"

class FakeClock final : public Clock {
public:
    TimePoint now() const override { return m_now; }
    QDateTime wallTime() const override {
        return kWallStart.addMSecs(
            std::chrono::duration_cast<std::chrono::milliseconds>(m_now - kStart).count());
    }
    void advance(TimePoint::duration duration) { m_now += duration; }

    static inline const QDateTime kWallStart{QDate(2026, 3, 14), QTime(9, 26, 53)};

private:
    static constexpr TimePoint kStart{std::chrono::hours(1)};
    TimePoint m_now = kStart;
};

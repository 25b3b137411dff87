// SPDX-License-Identifier: MIT
// The clock seam: running time for the acquisition and the meter dialogue's stages, and the
// local time of day that names a run's journal.
#pragma once

#include <QDateTime>
#include <chrono>
#include <cstdint>
#include <limits>

// The clock time of a point read back from a file that did not keep it.
inline constexpr std::int64_t kUnknownWallTimeMs = std::numeric_limits<std::int64_t>::min();

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // The local date and time, which may jump; never used to measure time.
    virtual QDateTime wallTime() const = 0;
    // The same in milliseconds since the epoch, for stamping many points cheaply.
    virtual std::int64_t wallTimeMs() const { return wallTime().toMSecsSinceEpoch(); }
};

class SteadyClock final : public Clock {
public:
    TimePoint now() const override;
    QDateTime wallTime() const override;
    std::int64_t wallTimeMs() const override;
};

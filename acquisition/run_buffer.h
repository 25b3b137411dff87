// SPDX-License-Identifier: MIT
// The points of a run with the running time and the clock time of each, in memory had once at the
// run's start so that recording never allocates.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class RunBuffer {
public:
    // Holds nothing: every append is refused.
    RunBuffer() = default;

    // Room for `capacity` points, or nothing when memory is short: a run that cannot be held is
    // refused before it starts rather than failing part-way through.
    static std::optional<RunBuffer> allocate(std::int64_t capacity);

    // False, and nothing stored, once the buffer is full. The clock time is in milliseconds since
    // the epoch: the running time leaves out pauses, the clock time shows them.
    bool append(double value, double timeSec, std::int64_t clockMs);
    bool full() const { return m_count >= m_capacity; }
    std::int64_t capacity() const { return m_capacity; }
    std::int64_t count() const { return m_count; }

    std::span<const double> values() const;
    std::span<const double> timesSec() const;
    std::span<const std::int64_t> clockTimesMs() const;

private:
    std::unique_ptr<double[]> m_values;
    std::unique_ptr<double[]> m_timesSec;
    std::unique_ptr<std::int64_t[]> m_clockTimesMs;
    std::int64_t m_capacity = 0;
    std::int64_t m_count = 0;
};

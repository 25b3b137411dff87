// SPDX-License-Identifier: MIT
// The rows of a run, each with its running time, its clock time and one cell per channel, in
// memory had once at the run's start so that recording never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class RunBuffer {
public:
    // Holds nothing: every append is refused.
    RunBuffer() = default;

    // Room for `capacity` rows of `channels` cells, or nothing when memory is short (or there is
    // no channel): a run that cannot be held is refused before it starts rather than failing
    // part-way through.
    static std::optional<RunBuffer> allocate(std::int64_t capacity, std::size_t channels = 1);

    // False, and nothing stored, once the buffer is full. One cell per channel, a quiet NaN where
    // a channel has no number; cells beyond the given ones are empty, and ones beyond the
    // channels are dropped. The clock time is in milliseconds since the epoch: the running time
    // leaves out pauses, the clock time shows them.
    bool append(std::span<const double> cells, double timeSec, std::int64_t clockMs);
    // A row whose first channel holds `value`.
    bool append(double value, double timeSec, std::int64_t clockMs);
    bool full() const { return m_count >= m_capacity; }
    std::int64_t capacity() const { return m_capacity; }
    std::int64_t count() const { return m_count; }
    std::size_t channels() const { return m_channels; }

    // A channel's cells, one per row: by default the first channel's, a one-meter run's only one.
    // Nothing for a channel the buffer does not have.
    std::span<const double> values(std::size_t channel = 0) const;
    // The cells of row `row` (from 0), one per channel, copied into `room`: the part of it they
    // fill, no more than it has room for; nothing for a row not stored.
    std::span<const double> rowCells(std::int64_t row, std::span<double> room) const;
    std::span<const double> timesSec() const;
    std::span<const std::int64_t> clockTimesMs() const;

private:
    // Channel after channel, `capacity` cells each, so that each channel's cells lie together as
    // the chart, the Allan deviation and the histogram read them.
    std::unique_ptr<double[]> m_cells;
    std::unique_ptr<double[]> m_timesSec;
    std::unique_ptr<std::int64_t[]> m_clockTimesMs;
    std::int64_t m_capacity = 0;
    std::int64_t m_count = 0;
    std::size_t m_channels = 1;
};

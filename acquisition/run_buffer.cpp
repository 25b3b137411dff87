// SPDX-License-Identifier: MIT
#include "run_buffer.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

// Keeps a run's rows in three blocks allocated once: the cells, channel after channel, the running
// times and the clock times. Storing a row puts one cell into each channel's stretch and then
// raises the count, which bounds what the reading methods hand out. The spans of values and times
// point into these blocks, so they must not outlive them, and one taken earlier does not grow with
// later rows.
template <class Value> std::unique_ptr<Value[]> allocateValues(std::int64_t count) {
    return std::unique_ptr<Value[]>(new (std::nothrow) Value[static_cast<std::size_t>(count)]);
}

} // namespace

std::optional<RunBuffer> RunBuffer::allocate(std::int64_t capacity, std::size_t channels) {
    // Dividing the limit beforehand keeps capacity times channels from overflowing below; the 1
    // only avoids dividing by zero, as no channels is refused next.
    const auto mostRows = std::numeric_limits<std::int64_t>::max() /
                          static_cast<std::int64_t>(std::max<std::size_t>(channels, 1));
    if (channels == 0 || capacity < 0 || capacity > mostRows) {
        return std::nullopt;
    }
    RunBuffer buffer;
    buffer.m_cells = allocateValues<double>(capacity * static_cast<std::int64_t>(channels));
    buffer.m_timesSec = allocateValues<double>(capacity);
    buffer.m_clockTimesMs = allocateValues<std::int64_t>(capacity);
    if (!buffer.m_cells || !buffer.m_timesSec || !buffer.m_clockTimesMs) {
        return std::nullopt;
    }
    buffer.m_capacity = capacity;
    buffer.m_channels = channels;
    return buffer;
}

bool RunBuffer::append(std::span<const double> cells, double timeSec, std::int64_t clockMs) {
    if (full()) {
        return false;
    }
    // With capacity 4 and two channels, row 1 fills cells 1 and 5: each step of m_capacity reaches
    // the same row of the next channel.
    double* cell = m_cells.get() + m_count;
    for (std::size_t channel = 0; channel < m_channels; ++channel, cell += m_capacity) {
        *cell = channel < cells.size() ? cells[channel] : std::numeric_limits<double>::quiet_NaN();
    }
    m_timesSec[m_count] = timeSec;
    m_clockTimesMs[m_count] = clockMs;
    ++m_count;
    return true;
}

bool RunBuffer::append(double value, double timeSec, std::int64_t clockMs) {
    return append(std::span<const double>(&value, 1), timeSec, clockMs);
}

std::span<const double> RunBuffer::values(std::size_t channel) const {
    // A default buffer counts one channel, so for channel 0 it is the missing block that gives the
    // empty span.
    if (channel >= m_channels || !m_cells) {
        return {};
    }
    return {m_cells.get() + static_cast<std::int64_t>(channel) * m_capacity,
            static_cast<std::size_t>(m_count)};
}

std::span<const double> RunBuffer::rowCells(std::int64_t row, std::span<double> room) const {
    if (row < 0 || row >= m_count) {
        return {};
    }
    const std::size_t cells = std::min(m_channels, room.size());
    for (std::size_t channel = 0; channel < cells; ++channel) {
        room[channel] = m_cells[static_cast<std::int64_t>(channel) * m_capacity + row];
    }
    return room.first(cells);
}

std::span<const double> RunBuffer::timesSec() const {
    return {m_timesSec.get(), static_cast<std::size_t>(m_count)};
}

std::span<const std::int64_t> RunBuffer::clockTimesMs() const {
    return {m_clockTimesMs.get(), static_cast<std::size_t>(m_count)};
}

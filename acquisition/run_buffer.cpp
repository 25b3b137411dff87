// SPDX-License-Identifier: MIT
#include "run_buffer.h"

#include <new>

namespace {

template <class Value> std::unique_ptr<Value[]> allocateValues(std::int64_t count) {
    return std::unique_ptr<Value[]>(new (std::nothrow) Value[static_cast<std::size_t>(count)]);
}

} // namespace

std::optional<RunBuffer> RunBuffer::allocate(std::int64_t capacity) {
    RunBuffer buffer;
    buffer.m_values = allocateValues<double>(capacity);
    buffer.m_timesSec = allocateValues<double>(capacity);
    buffer.m_clockTimesMs = allocateValues<std::int64_t>(capacity);
    if (!buffer.m_values || !buffer.m_timesSec || !buffer.m_clockTimesMs) {
        return std::nullopt;
    }
    buffer.m_capacity = capacity;
    return buffer;
}

bool RunBuffer::append(double value, double timeSec, std::int64_t clockMs) {
    if (full()) {
        return false;
    }
    m_values[m_count] = value;
    m_timesSec[m_count] = timeSec;
    m_clockTimesMs[m_count] = clockMs;
    ++m_count;
    return true;
}

std::span<const double> RunBuffer::values() const {
    return {m_values.get(), static_cast<std::size_t>(m_count)};
}

std::span<const double> RunBuffer::timesSec() const {
    return {m_timesSec.get(), static_cast<std::size_t>(m_count)};
}

std::span<const std::int64_t> RunBuffer::clockTimesMs() const {
    return {m_clockTimesMs.get(), static_cast<std::size_t>(m_count)};
}

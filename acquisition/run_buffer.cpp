// SPDX-License-Identifier: MIT
#include "run_buffer.h"

#include <new>

namespace {

std::unique_ptr<double[]> allocateValues(std::int64_t count) {
    return std::unique_ptr<double[]>(new (std::nothrow) double[static_cast<std::size_t>(count)]);
}

} // namespace

std::optional<RunBuffer> RunBuffer::allocate(std::int64_t capacity) {
    RunBuffer buffer;
    buffer.m_values = allocateValues(capacity);
    buffer.m_timesSec = allocateValues(capacity);
    if (!buffer.m_values || !buffer.m_timesSec) {
        return std::nullopt;
    }
    buffer.m_capacity = capacity;
    return buffer;
}

bool RunBuffer::append(double value, double timeSec) {
    if (full()) {
        return false;
    }
    m_values[m_count] = value;
    m_timesSec[m_count] = timeSec;
    ++m_count;
    return true;
}

std::span<const double> RunBuffer::values() const {
    return {m_values.get(), static_cast<std::size_t>(m_count)};
}

std::span<const double> RunBuffer::timesSec() const {
    return {m_timesSec.get(), static_cast<std::size_t>(m_count)};
}

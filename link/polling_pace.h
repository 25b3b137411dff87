// SPDX-License-Identifier: MIT
// The polling cycle's pace: one tick sends a query, the next reads its reply.
#pragma once

#include <chrono>

inline constexpr std::chrono::milliseconds kPollingInterval{200};
inline constexpr int kTicksPerReading = 2;
inline constexpr std::chrono::milliseconds kReadingPeriod = kTicksPerReading * kPollingInterval;

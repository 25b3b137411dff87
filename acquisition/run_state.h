// SPDX-License-Identifier: MIT
// Where a run stands: stopped (none under way, the last one's points kept), running, or paused.
#pragma once

#include <cstdint>

enum class RunState : std::uint8_t { Stopped, Running, Paused };

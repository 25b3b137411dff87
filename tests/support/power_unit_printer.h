// SPDX-License-Identifier: MIT
// The meter's unit by its symbol in test failure messages, rather than as raw bytes.
#pragma once

#include "power_unit.h"

#include <ostream>

inline void PrintTo(PowerUnit unit, std::ostream* out) {
    *out << unitSymbol(unit);
}

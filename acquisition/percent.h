// SPDX-License-Identifier: MIT
// Parts of a hundred, for the figures given in percent of another.
#pragma once

inline constexpr double kPercent = 100.0;

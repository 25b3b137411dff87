// SPDX-License-Identifier: MIT
// What the chart tells of one recorded point when the pointer rests near it.
#pragma once

#include "power_unit.h"

#include <QString>
#include <cstdint>

// Four lines: the point's number as the chart's axis counts it, its running time in seconds
// from the run's first point, its local clock time (given in milliseconds since the epoch) to the
// millisecond ("n/a" for kUnknownWallTimeMs), and its value as the meter gave it, with the unit.
// Everything the chart tells of a point is said here, so a further fact of a point goes here
// alone.
QString pointCaption(std::int64_t number, double timeSec, std::int64_t clockMs, double value,
                     PowerUnit unit);
// The same for any channel of a bench's run: its quantity ("Power", "Ratio") and unit ("mW",
// "%") named; a cell with no number reads "n/a".
QString pointCaption(std::int64_t number, double timeSec, std::int64_t clockMs, double value,
                     const QString& quantity, const QString& unit);

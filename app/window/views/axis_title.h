// SPDX-License-Identifier: MIT
// The chart's left axis title, which names the meter's unit.
#pragma once

#include "power_unit.h"

#include <QString>

// The blanks push the word towards the top of the axis, as on the original chart.
inline QString powerAxisTitle(PowerUnit unit) {
    return QString(20, QLatin1Char(' ')) + QLatin1String(unitName(unit));
}

// SPDX-License-Identifier: MIT
// The chart's left axis title, which names the meter's unit.
#pragma once

#include <QString>

// The blanks push the word towards the top of the axis, as on the original chart.
inline QString powerAxisTitle(bool inWatts) {
    return QString(20, QLatin1Char(' ')) +
           (inWatts ? QStringLiteral("Watt") : QStringLiteral("Milliwatt"));
}

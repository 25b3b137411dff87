// SPDX-License-Identifier: MIT
// The texts of the stability figures as the statistics window shows them: a power in the meter's
// unit, a ratio or another percentage, a drift, a running time, or "n/a" where a figure has no
// meaning.
#pragma once

#include "power_unit.h"

#include <QString>
#include <optional>

// Six significant digits, as the meter's own readings are shown: "12.3457 mW".
QString powerFigureText(std::optional<double> power, PowerUnit unit);
// Four significant digits: "0.1234 %".
QString percentFigureText(std::optional<double> percent);
// A channel's value: a meter's power in its unit, or, with no unit, a ratio in percent as
// percentFigureText gives it.
QString channelFigureText(std::optional<double> value, std::optional<PowerUnit> unit);
// "mW" or "W" after a meter's values, "%" after a ratio's.
QString channelUnitSymbol(std::optional<PowerUnit> unit);
// The unit of a channel's Allan deviation: a meter's own; a ratio's values are percents, so its
// deviation is in percentage points of the ratio, "pp", which the "% of mean" beside it is not.
QString allanDeviationUnitSymbol(std::optional<PowerUnit> unit);
// The Allan table's four digits with that unit: "0.06547 mW", "0.235 pp".
QString allanDeviationText(double deviation, std::optional<PowerUnit> unit);
QString driftFigureText(std::optional<double> percentPerHour);
// Whole seconds, with hours and minutes once there are any: "2 h 05 min 07 s", "42 s".
QString runningTimeText(double seconds);

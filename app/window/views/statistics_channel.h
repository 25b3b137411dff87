// SPDX-License-Identifier: MIT
// A channel of a run as the statistics window lists it: its name, and the unit its figures read
// in.
#pragma once

#include "power_unit.h"
#include "run_channels.h"

#include <QString>
#include <optional>
#include <vector>

struct StatisticsChannel {
    // "COM1", "COM3/COM1"; empty for the one meter of a run that names none.
    QString name;
    // A meter's unit; nothing for the ratio, whose figures read in percent.
    std::optional<PowerUnit> unit = PowerUnit::Milliwatt;
    bool operator==(const StatisticsChannel&) const = default;
};

// The run's channels in its order: each meter by its port in its unit, then the ratio by its
// name. The one meter of a run that names none is in `unnamedMeterUnit`.
std::vector<StatisticsChannel> statisticsChannels(const RunChannels& channels,
                                                  PowerUnit unnamedMeterUnit);

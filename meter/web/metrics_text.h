// SPDX-License-Identifier: MIT
// The meters' figures in the text format Prometheus scrapes, in its base units.
#pragma once

#include "power_unit.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr QByteArrayView kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

// What a scrape tells of one meter.
struct MeterFigures {
    std::string port;
    std::string device;
    std::string identity;
    bool linkUp = false;
    // The last reading in the meter's unit; nothing before the first, nor from the moment the
    // meter stopped answering until it gives a new one.
    std::optional<double> power;
    PowerUnit unit = PowerUnit::Milliwatt;
    std::int64_t readings = 0;
    // When the holder took the last reading, in seconds since the epoch.
    std::optional<double> lastReadingSeconds;
};

// What a scrape tells of the ratio of two meters.
struct RatioFigures {
    // "COM3/COM1"
    std::string name;
    // Nothing while the ratio has no number.
    std::optional<double> fraction;
};

QByteArray metricsText(const std::vector<MeterFigures>& meters, std::string_view version,
                       const std::optional<RatioFigures>& ratio = std::nullopt);

// A label's value as the format writes it: backslash, double quote and line feed escaped.
QByteArray escapedLabelValue(std::string_view value);

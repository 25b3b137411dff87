// SPDX-License-Identifier: MIT
// A run's figures under the keys of its CSV header, as files keep them (every digit) and as the
// command line says them: one list, so a CSV, record's summary and analyse name the same figures.
#pragma once

#include "csv_columns.h"
#include "csv_row.h"
#include "run_statistics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Power: a meter's power in its unit. AllanDeviation: the same, said with the Allan table's fewer
// digits.
enum class FigureKind {
    Text,
    Count,
    Seconds,
    Power,
    Percent,
    Drift,
    AllanDeviation,
    // A ratio's, in percentage points of the ratio.
    RatioAllanDeviation,
};

struct RunFigure {
    std::string key;
    FigureKind kind = FigureKind::Power;
    // A number's value, a text's text; nothing where the figure has no meaning.
    std::optional<double> value;
    std::optional<std::string> text;
};

inline const std::string kFigureNotAvailable = "n/a";

// points, points_missed, mean, min, max, std_dev, rms_stability_pct, peak_to_peak_pct,
// drift_pct_per_h; a ratio's mean, min, max and deviation are percents themselves.
std::vector<RunFigure> runFigures(const RunStatistics& statistics,
                                  std::optional<std::int64_t> missedPoints, ChannelKind kind);

// The text or the shortest number that reads back as the figure exactly, or "n/a".
std::string exactFigure(const RunFigure& figure);

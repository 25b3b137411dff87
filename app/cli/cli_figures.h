// SPDX-License-Identifier: MIT
// What the command line says about a run, a figure a line under the keys of a saved run's CSV
// header: each as people read it (the statistics window's texts) and as files keep it (every
// digit).
#pragma once

#include "power_unit.h"
#include "run_statistics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class FigureKind { Text, Count, Seconds, Power, Percent, Drift, Fraction };

struct RunFigure {
    std::string key;
    FigureKind kind = FigureKind::Power;
    // A number's value, a text's text; nothing where the figure has no meaning.
    std::optional<double> value;
    std::optional<std::string> text;
};

// points, points_missed, mean, min, max, std_dev, rms_stability_pct, peak_to_peak_pct,
// drift_pct_per_h.
std::vector<RunFigure> runFigures(const RunStatistics& statistics,
                                  std::optional<std::int64_t> missedPoints);

// "12.3457 mW", "0.1234 %", "1.234 %/h", "60 s", "512" or "n/a", powers without a unit when it
// is not known.
std::string figureForPeople(const RunFigure& figure, std::optional<PowerUnit> unit);
// The text or the shortest number that reads back as the figure exactly, or "n/a".
std::string exactFigure(const RunFigure& figure);
// A JSON value: a string, the exact number, or null where the figure has no meaning.
std::string jsonFigure(const RunFigure& figure);

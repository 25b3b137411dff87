// SPDX-License-Identifier: MIT
// A run's stability figures under the keys a saved run's CSV header gives them, each as people
// read it (the statistics window's texts) and as files keep it (every digit).
#pragma once

#include "power_unit.h"
#include "run_statistics.h"

#include <optional>
#include <string>
#include <vector>

enum class FigureKind { Count, Power, Percent, Drift };

struct RunFigure {
    std::string key;
    std::optional<double> value; // nothing where the figure has no meaning
    FigureKind kind = FigureKind::Power;
};

// points, mean, min, max, std_dev, rms_stability_pct, peak_to_peak_pct, drift_pct_per_h.
std::vector<RunFigure> runFigures(const RunStatistics& statistics);

// "12.3457 mW", "0.1234 %", "1.234 %/h", "512" or "n/a", as the statistics window shows it.
std::string figureForPeople(const RunFigure& figure, PowerUnit unit);
// The shortest text that reads back as the figure exactly, or "n/a".
std::string exactFigure(const RunFigure& figure);

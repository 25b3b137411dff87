// SPDX-License-Identifier: MIT
// What analyse makes of a saved run: its figures as the statistics window would have shown them,
// and its Allan deviation, a row for each averaging time.
#pragma once

#include "cli_figures.h"
#include "saved_run.h"

#include <string>
#include <vector>

// The keys of the Allan deviation's columns: the averaging time, the deviation in the meter's
// unit and in percent of the mean, and the differences it rests on.
inline const std::vector<std::string> kAllanColumns{"tau_s", "adev", "adev_pct", "pairs"};

struct RunAnalysis {
    std::optional<PowerUnit> unit;
    // file, unit, interval_s, started, ended, the run's figures, tau0_s and tau0_from.
    std::vector<RunFigure> figures;
    // A row of kAllanColumns for each averaging time; none where the run has too few points or
    // no time between them.
    std::vector<std::vector<RunFigure>> allanRows;
};

// The run's points fed to RunStatistics as the recorder feeds it, their running seconds with
// each value; `file` is the name the run is given by.
RunAnalysis analyseRun(const SavedRun& run, const std::string& file);

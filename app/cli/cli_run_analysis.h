// SPDX-License-Identifier: MIT
// What analyse makes of a saved run: for each of its channels, its figures as the statistics
// window would have shown them, and its Allan deviation, a row for each averaging time.
#pragma once

#include "cli_figures.h"
#include "saved_run.h"

#include <string>
#include <vector>

// The keys of the Allan deviation's columns: the averaging time, the deviation in the channel's
// unit and in percent of the mean, and the differences it rests on.
inline const std::vector<std::string> kAllanColumns{"tau_s", "adev", "adev_pct", "pairs"};

struct RunAnalysis {
    // The channel's column, "power_COM1_mW"; said only for a run of several.
    std::string column;
    // A meter's unit; nothing for the ratio, in percent, and for a data file, which does not say.
    std::optional<PowerUnit> unit;
    // file, unit, interval_s, started, ended, the channel's figures, tau0_s and tau0_from.
    std::vector<RunFigure> figures;
    // A row of kAllanColumns for each averaging time; none where the channel has too few points or
    // no time between them.
    std::vector<std::vector<RunFigure>> allanRows;
};

// Each channel's analysis, in the file's order; `file` is the name the run is given by.
std::vector<RunAnalysis> analyseRun(const SavedRun& run, const std::string& file);

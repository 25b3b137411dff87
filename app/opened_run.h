// SPDX-License-Identifier: MIT
// A run read back from its file as the window shows it and writes it again: the lines its CSV
// starts with, and its running time.
#pragma once

#include "csv_file.h"
#include "power_unit.h"
#include "saved_run.h"

#include <cstdint>
#include <vector>

// What the file said of the meter and the start of the run, as it said it (for a data file,
// which says nothing, the unit it is taken in and its interval, "n/a" where it cannot be known);
// the figures the points make are left to be worked out again. `resultLines` are those figures'
// lines, whose keys are left out.
std::vector<CsvHeaderLine> openedRunStartHeader(const SavedRun& run, PowerUnit unit,
                                                const std::vector<CsvHeaderLine>& resultLines);

// From its start to its end where the file tells both (a pause, which it does not tell, counted
// in), otherwise up to its last point.
double openedRunRunningSec(const SavedRun& run);

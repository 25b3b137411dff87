// SPDX-License-Identifier: MIT
// Reads a run's data file back: "x    y " lines, x in whole seconds with an interval or with two
// decimals at interval 0, no header, no clock times and no unit.
#pragma once

#include "saved_run.h"
#include "saved_run_lines.h"

// Fills `run` from the lines; throws SavedRunError naming the line at fault. `journal`: the file is
// named as a run's journal, written point by point, so a crash may have cut its last line.
void readSavedDataFile(SavedRunLines& lines, std::int64_t maxPoints, bool journal, SavedRun& run);

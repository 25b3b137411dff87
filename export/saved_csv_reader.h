// SPDX-License-Identifier: MIT
// Reads a run's CSV with times back: the "# key: value" header, the column row and the rows, as
// the program writes them whole or point by point into a journal.
#pragma once

#include "saved_run.h"
#include "saved_run_lines.h"

// Fills `run` from the lines; throws SavedRunError naming the line at fault.
void readSavedCsv(SavedRunLines& lines, std::int64_t maxPoints, SavedRun& run);

// SPDX-License-Identifier: MIT
// A run read back from its file, as the window shows it and analyse reads it: the bench its
// channels were recorded on, each channel's figures and Allan deviation, the lines its CSV starts
// with when written again, and its running time. One rule for both, so that the window and
// analyse agree.
#pragma once

#include "allan_deviation.h"
#include "csv_file.h"
#include "power_unit.h"
#include "run_channels.h"
#include "run_figures.h"
#include "saved_run.h"

#include <cstddef>
#include <optional>
#include <vector>

// The channels of the run as a bench records them: none named for a run of one channel; for one
// of several, each meter by its port and unit, then the ratio its column names. Nothing when its
// columns are no bench's: a meter without a port or on one twice, more meters than a bench holds,
// a column after the ratio's, or a ratio of meters the file does not have.
std::optional<RunChannels> openedRunChannels(const SavedRun& run);

// The channel's figures under the keys of the CSV header, from its cells as the recorder counts a
// run's read back: an empty cell is a point it missed.
std::vector<RunFigure> openedChannelFigures(const SavedRun& run, std::size_t channel);

// The channel's Allan deviation, as the statistics window gives it: an empty cell is a hole.
RunAllanDeviation openedChannelAllanDeviation(const SavedRun& run, std::size_t channel);

// What the file said of its meters and the start of the run, as it said it (for a data file, which
// says nothing, the unit it is taken in and its interval, "n/a" where it cannot be known); the
// figures the points make are left to be worked out again. `resultLines` are those figures' lines,
// whose keys are left out.
std::vector<CsvHeaderLine> openedRunStartHeader(const SavedRun& run, PowerUnit unit,
                                                const std::vector<CsvHeaderLine>& resultLines);

// From its start to its end where the file tells both (a pause, which it does not tell, counted
// in), otherwise up to its last point.
double openedRunRunningSec(const SavedRun& run);

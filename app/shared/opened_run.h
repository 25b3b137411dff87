// SPDX-License-Identifier: MIT
// A run read back from its file, as the window shows it and analyse reads it: a channel taken as a
// run of its own with its figures and Allan deviation, the lines its CSV starts with when written
// again, and its running time. One rule for both, so that the window and analyse agree.
#pragma once

#include "allan_deviation.h"
#include "csv_file.h"
#include "power_unit.h"
#include "run_figures.h"
#include "saved_run.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A channel of a run as a run of one meter, which has a number in every row: the rows where it has
// a number, with their times. A row where it has none is a point it missed.
struct OpenedChannel {
    std::vector<double> values;
    std::vector<double> timesSec;
    // One per value, or none when the file kept no clock times.
    std::vector<std::int64_t> clockTimesMs;
    std::int64_t missedPoints = 0;
};

OpenedChannel openedChannel(const SavedRun& run, std::size_t channel);

// The first meter's channel, which the window shows of a run of several.
std::size_t firstMeterChannel(const SavedRun& run);

// The channel's figures under the keys of the CSV header, from its cells as the recorder counts a
// run's read back: an empty cell is a point it missed.
std::vector<RunFigure> openedChannelFigures(const SavedRun& run, std::size_t channel);

// The channel's Allan deviation, as the statistics window gives it: an empty cell is a hole.
RunAllanDeviation openedChannelAllanDeviation(const SavedRun& run, std::size_t channel);

// What the file said of the channel's meter and the start of the run, as it said it, keyed as a
// run of that meter alone (for a data file, which says nothing, the unit it is taken in and its
// interval, "n/a" where it cannot be known); the figures the points make are left to be worked out
// again. `resultLines` are those figures' lines, whose keys are left out.
std::vector<CsvHeaderLine> openedRunStartHeader(const SavedRun& run, std::size_t channel,
                                                PowerUnit unit,
                                                const std::vector<CsvHeaderLine>& resultLines);

// From its start to its end where the file tells both (a pause, which it does not tell, counted
// in), otherwise up to its last point.
double openedRunRunningSec(const SavedRun& run);

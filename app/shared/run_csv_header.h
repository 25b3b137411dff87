// SPDX-License-Identifier: MIT
// What a run's CSV says about itself: the program, the ports and meters it was read from, and the
// run's times, points and stability figures, as the window and the command line both write it.
// A run of one meter has today's unprefixed keys and its column "power_<unit>"; a run of several
// meters, or with their ratio, has a column per channel and each channel's lines prefixed by its
// column's name.
#pragma once

#include "csv_file.h"
#include "power_ratio.h"
#include "power_unit.h"
#include "run_figures.h"

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Meter;
class RunRecorder;

// A meter of the run as its CSV describes it, its gain and zero offset as last read (nothing when
// never read).
struct RunMeter {
    // "COM1", as the meter's column is named.
    std::string portName;
    // "COM1 /dev/ttyUSB0 ...", the header's port line.
    std::string portDescription;
    PowerUnit unit = PowerUnit::Milliwatt;
    std::optional<double> gain;
    std::optional<double> zeroOffset;
};

RunMeter runMeter(const Meter& meter);

// The meters a run records, in bench order, and the ratio of two of them when one is chosen, as
// its CSV describes them (the recorder's plan names the same by port and unit alone).
struct RunBench {
    std::vector<RunMeter> meters;
    std::optional<RatioChoice> ratio;
};

// A run of this meter alone.
RunBench benchOf(const Meter& meter);

// The columns after time and running seconds: "power_mW" for one meter without a ratio;
// otherwise "power_<PORT>_<unit>" for each meter and then the ratio's column.
std::vector<std::string> runColumnNames(const RunBench& bench);

// A channel's figures under its column's name, for the lines a run's points make.
struct ChannelFigures {
    std::string column;
    std::vector<RunFigure> figures;
};

// "program: laserpower <version>", the line that names the program that wrote a CSV.
CsvHeaderLine programHeaderLine();
// The lines known when the run starts: program, each meter's port, unit, gain and zero offset,
// the ratio, interval and start time.
std::vector<CsvHeaderLine> runStartHeader(const RunRecorder& run, const RunBench& bench);
// The lines the run's points make: end time, and each channel's figures (points recorded and
// missed, mean ...; "n/a" where one has no meaning). With several channels, the rows stored come
// first as "points".
std::vector<CsvHeaderLine> runResultHeader(const std::optional<QDateTime>& endedAt,
                                           std::int64_t rows,
                                           std::span<const ChannelFigures> channels);
// The figures of one of the recorder's channels.
std::vector<RunFigure> recordedChannelFigures(const RunRecorder& run, std::size_t channel);
// The same for each of the recorder's channels, named by their columns (runColumnNames): a
// channel's lines unprefixed when there is one.
std::vector<CsvHeaderLine> runResultHeader(const RunRecorder& run,
                                           std::span<const std::string> columns);
// The same, the columns the bench's.
std::vector<CsvHeaderLine> runResultHeader(const RunRecorder& run, const RunBench& bench);
// Both, for a saved file.
std::vector<CsvHeaderLine> runCsvHeader(const RunRecorder& run, const RunBench& bench);

// SPDX-License-Identifier: MIT
// What a run's CSV says about itself: the program, the port and meter it was read from, and the
// run's times, points and stability figures, as the window and the command line both write it.
#pragma once

#include "csv_file.h"

#include <vector>

class Meter;
class RunRecorder;

// "program: laserpower <version>", the line that names the program that wrote a CSV.
CsvHeaderLine programHeaderLine();
// The lines known when the run starts: program, port, unit, the meter's gain and zero offset as
// last read (left out when never read), interval and start time.
std::vector<CsvHeaderLine> runStartHeader(const RunRecorder& run, const Meter& meter);
// The lines the run's points make: end time, points recorded and missed, and the figures ("n/a"
// where one has no meaning).
std::vector<CsvHeaderLine> runResultHeader(const RunRecorder& run);
// Both, for a saved file.
std::vector<CsvHeaderLine> runCsvHeader(const RunRecorder& run, const Meter& meter);

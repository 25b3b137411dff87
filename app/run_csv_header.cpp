// SPDX-License-Identifier: MIT
#include "run_csv_header.h"

#include "csv_row.h"
#include "iso_time.h"
#include "meter.h"
#include "run_figures.h"
#include "run_recorder.h"

#include <optional>

CsvHeaderLine programHeaderLine() {
    return {"program", "laserpower " LASERPOWER_VERSION};
}

std::vector<CsvHeaderLine> runStartHeader(const RunRecorder& run, const Meter& meter) {
    std::vector<CsvHeaderLine> header{
        programHeaderLine(),
        {"port", meter.portDescription()},
        {"unit", unitSymbol(meter.unit())},
    };
    if (const std::optional<double> gain = meter.gainAsRead()) {
        header.push_back({"gain", shortestNumber(*gain)});
    }
    if (const std::optional<double> zeroOffset = meter.zeroOffsetAsRead()) {
        header.push_back({"zero_offset", shortestNumber(*zeroOffset)});
    }
    header.push_back({"interval_s", std::to_string(run.plan().intervalSec)});
    header.push_back({"started", isoTimeWithOffset(run.startedAt())});
    return header;
}

std::vector<CsvHeaderLine> runResultHeader(const RunRecorder& run) {
    std::vector<CsvHeaderLine> header{
        {"ended", run.endedAt() ? isoTimeWithOffset(*run.endedAt()) : kFigureNotAvailable}};
    for (const RunFigure& figure : runFigures(run.statistics(), run.missedPoints())) {
        header.push_back({figure.key, exactFigure(figure)});
    }
    return header;
}

std::vector<CsvHeaderLine> runCsvHeader(const RunRecorder& run, const Meter& meter) {
    std::vector<CsvHeaderLine> header = runStartHeader(run, meter);
    const std::vector<CsvHeaderLine> result = runResultHeader(run);
    header.insert(header.end(), result.begin(), result.end());
    return header;
}

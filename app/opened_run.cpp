// SPDX-License-Identifier: MIT
#include "opened_run.h"

#include "run_csv_header.h"
#include "run_figures.h"

#include <algorithm>

// Turns a run read back from its file into the opening lines of a CSV and into a running time in
// seconds. Both functions work only from the SavedRun and arguments they are given and keep no
// state between calls. A data file gets a fixed set of lines, while other forms pass their own
// header on in its order, minus each line whose key matches one in resultLines.
std::vector<CsvHeaderLine> openedRunStartHeader(const SavedRun& run, PowerUnit unit,
                                                const std::vector<CsvHeaderLine>& resultLines) {
    if (run.form == SavedRunForm::DataFile) {
        return {
            programHeaderLine(),
            {"port", kFigureNotAvailable},
            {"unit", unitSymbol(unit)},
            {"interval_s", std::to_string(run.intervalSec)},
            {"started", kFigureNotAvailable},
        };
    }
    std::vector<CsvHeaderLine> header;
    for (const auto& [key, value] : run.header) {
        const std::string keyText = key.toStdString();
        const bool aFigure =
            std::any_of(resultLines.begin(), resultLines.end(),
                        [&](const CsvHeaderLine& line) { return line.key == keyText; });
        if (!aFigure) {
            header.push_back({keyText, value.toStdString()});
        }
    }
    return header;
}

double openedRunRunningSec(const SavedRun& run) {
    const double lastPointSec = run.timesSec.empty() ? 0.0 : run.timesSec.back();
    if (!run.startedAt || !run.endedAt) {
        return lastPointSec;
    }
    // The division by 1000.0 keeps fractions: 90500 ms become 90.5. An end before the start comes
    // out negative, and the maximum below then yields the last point's time.
    const double startToEndSec = static_cast<double>(run.startedAt->msecsTo(*run.endedAt)) / 1000.0;
    return std::max(startToEndSec, lastPointSec);
}

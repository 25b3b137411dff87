// SPDX-License-Identifier: MIT
// A saved run's figures and Allan deviation.
#include "cli_run_analysis.h"

#include "allan_deviation.h"
#include "iso_time.h"

#include <algorithm>

namespace {

RunFigure textFigure(const char* key, std::optional<std::string> text) {
    return {key, FigureKind::Text, std::nullopt, std::move(text)};
}

std::optional<std::string> timeText(const std::optional<QDateTime>& moment) {
    return moment ? std::optional(isoTimeWithOffset(*moment)) : std::nullopt;
}

} // namespace

RunAnalysis analyseRun(const SavedRun& run, const std::string& file) {
    RunStatistics statistics;
    for (std::size_t i = 0; i < std::min(run.values.size(), run.timesSec.size()); ++i) {
        statistics.add(run.timesSec[i], run.values[i]);
    }
    RunAnalysis analysis;
    analysis.unit = run.unit;
    analysis.figures = {
        textFigure("file", file),
        textFigure("unit",
                   run.unit ? std::optional<std::string>(unitSymbol(*run.unit)) : std::nullopt),
        {"interval_s", FigureKind::Seconds, static_cast<double>(run.intervalSec), {}},
        textFigure("started", timeText(run.startedAt)),
        textFigure("ended", timeText(run.endedAt)),
    };
    for (RunFigure& figure : runFigures(statistics, run.missedPoints())) {
        analysis.figures.push_back(std::move(figure));
    }
    const auto [tau0, allanTable] = runAllanDeviation(run.values, run.timesSec, run.intervalSec);
    analysis.figures.push_back({"tau0_s", FigureKind::Seconds, tau0, {}});
    // Without an interval the points come with the readings, and τ0 is only their mean spacing.
    analysis.figures.push_back(textFigure(
        "tau0_from", tau0 ? std::optional<std::string>(
                                run.intervalSec > 0 ? "interval" : "mean spacing of the readings")
                          : std::nullopt));
    for (const AllanPoint& point : allanTable) {
        analysis.allanRows.push_back({
            {kAllanColumns[0], FigureKind::Seconds, point.tauSec, {}},
            {kAllanColumns[1], FigureKind::AllanDeviation, point.adev, {}},
            {kAllanColumns[2], FigureKind::Percent, point.adevPct, {}},
            {kAllanColumns[3], FigureKind::Count, static_cast<double>(point.pairs), {}},
        });
    }
    return analysis;
}

// SPDX-License-Identifier: MIT
// A saved run's figures and Allan deviation, channel by channel.
#include "cli_run_analysis.h"

#include "iso_time.h"
#include "opened_run.h"

#include <algorithm>

namespace {

// Turns a saved run into one RunAnalysis for each channel. analyseRun goes through the channels by
// index, and analyseChannel lists the run's own facts first, then the channel's figures, then tau0
// and its source, with the Allan rows kept apart. A value the run does not hold stays in the list
// as a figure without a value, so its key is still there to be printed.
RunFigure textFigure(const char* key, std::optional<std::string> text) {
    return {key, FigureKind::Text, std::nullopt, std::move(text)};
}

std::optional<std::string> timeText(const std::optional<QDateTime>& moment) {
    return moment ? std::optional(isoTimeWithOffset(*moment)) : std::nullopt;
}

std::optional<std::string> unitText(const SavedChannel& channel) {
    // A ratio's percent is not a PowerUnit, so it is answered before the channel's unit is looked
    // at.
    if (channel.kind == ChannelKind::Ratio) {
        return "%";
    }
    return channel.unit ? std::optional<std::string>(unitSymbol(*channel.unit)) : std::nullopt;
}

RunAnalysis analyseChannel(const SavedRun& run, std::size_t index, const std::string& file) {
    const SavedChannel& channel = run.channels[index];
    RunAnalysis analysis;
    analysis.column = channel.column;
    analysis.unit = channel.unit;
    analysis.figures = {
        textFigure("file", file),
        textFigure("unit", unitText(channel)),
        {"interval_s", FigureKind::Seconds, static_cast<double>(run.intervalSec), {}},
        textFigure("started", timeText(run.startedAt)),
        textFigure("ended", timeText(run.endedAt)),
    };
    const std::vector<RunFigure> figures = openedChannelFigures(run, index);
    analysis.figures.insert(analysis.figures.end(), figures.begin(), figures.end());
    const auto [tau0, allanTable] = openedChannelAllanDeviation(run, index);
    // tau0 may be empty; both figures are then still listed, without values.
    analysis.figures.push_back({"tau0_s", FigureKind::Seconds, tau0, {}});
    // Without an interval the points come with the readings, and τ0 is only their mean spacing.
    analysis.figures.push_back(textFigure(
        "tau0_from", tau0 ? std::optional<std::string>(
                                run.intervalSec > 0 ? "interval" : "mean spacing of the readings")
                          : std::nullopt));
    // Only the adev column follows the channel's kind; adev_pct is a percentage either way.
    const FigureKind deviation = channel.kind == ChannelKind::Ratio
                                     ? FigureKind::RatioAllanDeviation
                                     : FigureKind::AllanDeviation;
    // Cells are placed by position, so their order must stay that of kAllanColumns. An empty table
    // leaves allanRows empty.
    for (const AllanPoint& point : allanTable) {
        analysis.allanRows.push_back({
            {kAllanColumns[0], FigureKind::Seconds, point.tauSec, {}},
            {kAllanColumns[1], deviation, point.adev, {}},
            {kAllanColumns[2], FigureKind::Percent, point.adevPct, {}},
            {kAllanColumns[3], FigureKind::Count, static_cast<double>(point.pairs), {}},
        });
    }
    return analysis;
}

} // namespace

std::vector<RunAnalysis> analyseRun(const SavedRun& run, const std::string& file) {
    std::vector<RunAnalysis> channels;
    for (std::size_t i = 0; i < run.channels.size(); ++i) {
        channels.push_back(analyseChannel(run, i, file));
    }
    return channels;
}

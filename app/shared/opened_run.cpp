// SPDX-License-Identifier: MIT
#include "opened_run.h"

#include "csv_columns.h"
#include "run_csv_header.h"
#include "run_statistics.h"

#include <algorithm>

// Works out from a saved run what is needed to show it or write it again: its channels, each
// channel's figures and Allan deviation, the opening CSV lines and the running time. Nothing is
// stored between calls; each function derives its result afresh from the SavedRun.
// openedRunChannels goes through the columns from left to right and gives up at the first that
// does not fit.
std::optional<RunChannels> openedRunChannels(const SavedRun& run) {
    if (run.channels.size() == 1) {
        return RunChannels{};
    }
    RunChannels channels;
    for (const SavedChannel& channel : run.channels) {
        // The ratio's column is the last, after every meter's.
        if (channels.ratio) {
            // Tested before the column's kind is looked at, so a second ratio is refused just like
            // a meter that follows the first one.
            return std::nullopt;
        }
        if (channel.kind == ChannelKind::Ratio) {
            std::vector<std::string> ports;
            for (const BenchMeter& meter : channels.meters) {
                ports.push_back(meter.port);
            }
            // Only the meters gathered so far are offered as ports. That is enough because the
            // ratio has to come after them all.
            const auto ratio = ratioColumnPorts(channel.column, ports);
            if (!ratio) {
                return std::nullopt;
            }
            channels.ratio = RatioChoice{ratio->first, ratio->second};
        } else if (channel.unit) {
            channels.meters.push_back({channel.portName.toStdString(), *channel.unit});
        } else {
            // A column that is not a ratio and has no unit cannot be described as a meter, so the
            // whole run is refused rather than the one column skipped.
            return std::nullopt;
        }
    }
    // The loop checks columns one at a time; what concerns the set as a whole is left to
    // channelsValid. A run without columns also arrives here, with nothing gathered.
    return channelsValid(channels) ? std::optional(channels) : std::nullopt;
}

std::vector<RunFigure> openedChannelFigures(const SavedRun& run, std::size_t channel) {
    return runFigures(statisticsOfCells(run.channels.at(channel).values, run.timesSec),
                      run.missedPoints(channel), run.channels.at(channel).kind);
}

RunAllanDeviation openedChannelAllanDeviation(const SavedRun& run, std::size_t channel) {
    return runAllanDeviation(run.channels.at(channel).values, run.timesSec, run.intervalSec);
}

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
        // Keys must match exactly, upper and lower case included, for a line to be dropped.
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
    const double startToEndSec = static_cast<double>(run.startedAt->msecsTo(*run.endedAt)) / 1000.0;
    // The larger value wins, so the running time is not shorter than the points: 60 s from start
    // to end with a last point at 62 s gives 62.
    return std::max(startToEndSec, lastPointSec);
}

// SPDX-License-Identifier: MIT
#include "opened_run.h"

#include "csv_columns.h"
#include "run_csv_header.h"
#include "run_statistics.h"

#include <algorithm>
#include <cmath>

OpenedChannel openedChannel(const SavedRun& run, std::size_t channel) {
    const std::vector<double>& cells = run.channels.at(channel).values;
    const bool clockKnown = !run.clockTimesMs.empty();
    OpenedChannel opened;
    opened.missedPoints = run.missedPoints(channel);
    for (std::size_t row = 0; row < cells.size(); ++row) {
        if (std::isnan(cells[row])) {
            continue;
        }
        opened.values.push_back(cells[row]);
        opened.timesSec.push_back(run.timesSec[row]);
        if (clockKnown) {
            opened.clockTimesMs.push_back(run.clockTimesMs[row]);
        }
    }
    return opened;
}

std::size_t firstMeterChannel(const SavedRun& run) {
    const auto meter =
        std::find_if(run.channels.begin(), run.channels.end(), [](const SavedChannel& channel) {
            return channel.kind == ChannelKind::Power;
        });
    return static_cast<std::size_t>(meter - run.channels.begin());
}

std::vector<RunFigure> openedChannelFigures(const SavedRun& run, std::size_t channel) {
    return runFigures(statisticsOfCells(run.channels.at(channel).values, run.timesSec),
                      run.missedPoints(channel));
}

RunAllanDeviation openedChannelAllanDeviation(const SavedRun& run, std::size_t channel) {
    return runAllanDeviation(run.channels.at(channel).values, run.timesSec, run.intervalSec);
}

std::vector<CsvHeaderLine> openedRunStartHeader(const SavedRun& run, std::size_t channel,
                                                PowerUnit unit,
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
    const bool several = run.channels.size() > 1;
    std::vector<CsvHeaderLine> header;
    for (const auto& [key, value] : run.header) {
        std::string keyText = key.toStdString();
        if (several) {
            // The shown channel's lines become the run's; the other channels' and the ratio's go.
            const auto ownKey = [&](const SavedChannel& each) {
                return keyOfChannel(keyText, each.column);
            };
            if (const std::optional<std::string_view> own = ownKey(run.channels.at(channel))) {
                keyText = std::string(*own);
            } else if (keyText == "ratio" ||
                       std::any_of(run.channels.begin(), run.channels.end(),
                                   [&](const SavedChannel& each) { return ownKey(each); })) {
                continue;
            }
        }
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
    return std::max(startToEndSec, lastPointSec);
}

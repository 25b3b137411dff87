// SPDX-License-Identifier: MIT
// A run's figures by their keys, for people and for files.
#include "cli_figures.h"

#include "csv_row.h"
#include "statistics_texts.h"

std::vector<RunFigure> runFigures(const RunStatistics& statistics) {
    return {
        {"points", static_cast<double>(statistics.count()), FigureKind::Count},
        {"mean", statistics.mean(), FigureKind::Power},
        {"min", statistics.min(), FigureKind::Power},
        {"max", statistics.max(), FigureKind::Power},
        {"std_dev", statistics.standardDeviation(), FigureKind::Power},
        {"rms_stability_pct", statistics.rmsStabilityPct(), FigureKind::Percent},
        {"peak_to_peak_pct", statistics.peakToPeakPct(), FigureKind::Percent},
        {"drift_pct_per_h", statistics.driftPctPerHour(), FigureKind::Drift},
    };
}

std::string figureForPeople(const RunFigure& figure, PowerUnit unit) {
    switch (figure.kind) {
    case FigureKind::Count:
        return exactFigure(figure);
    case FigureKind::Power:
        return powerFigureText(figure.value, unit).toStdString();
    case FigureKind::Percent:
        return percentFigureText(figure.value).toStdString();
    case FigureKind::Drift:
        break;
    }
    return driftFigureText(figure.value).toStdString();
}

std::string exactFigure(const RunFigure& figure) {
    return figure.value ? shortestNumber(*figure.value) : std::string("n/a");
}

// SPDX-License-Identifier: MIT
// A run's figures by their keys, for people.
#include "cli_figures.h"

#include "c_format.h"
#include "statistics_texts.h"

namespace {

// Whole seconds as they are (an interval, or τ at one), others with six digits at most.
std::string secondsText(double seconds) {
    return (isWholeNumber(seconds) ? exactNumber(seconds) : cFormat("%.6g", seconds)) + " s";
}

} // namespace

std::string figureForPeople(const RunFigure& figure, std::optional<PowerUnit> unit) {
    if (figure.kind == FigureKind::Text || figure.kind == FigureKind::Count) {
        return exactFigure(figure);
    }
    if (!figure.value) {
        return kFigureNotAvailable;
    }
    const double value = *figure.value;
    switch (figure.kind) {
    case FigureKind::Power:
        // The statistics window's six digits, without a unit the file does not name.
        return unit ? powerFigureText(value, *unit).toStdString() : cFormat("%.6g", value);
    case FigureKind::Percent:
        return percentFigureText(value).toStdString();
    case FigureKind::Drift:
        return driftFigureText(value).toStdString();
    case FigureKind::Seconds:
        return secondsText(value);
    case FigureKind::AllanDeviation:
        // The window's Allan table's four digits.
        return unit ? allanDeviationText(value, *unit).toStdString() : cFormat("%.4g", value);
    case FigureKind::RatioAllanDeviation:
        return allanDeviationText(value, std::nullopt).toStdString();
    default:
        break;
    }
    return cFormat("%.4g", value);
}

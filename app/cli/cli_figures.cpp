// SPDX-License-Identifier: MIT
// A run's figures by their keys, for people, for files and for JSON.
#include "cli_figures.h"

#include "c_format.h"
#include "csv_row.h"
#include "statistics_texts.h"

#include <cmath>

namespace {

const std::string kNotAvailable = "n/a";

std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char character : text) {
        if (character == '"' || character == '\\') {
            quoted += '\\';
            quoted += character;
        } else if (static_cast<unsigned char>(character) < 0x20) {
            quoted += cFormat("\\u%04x", static_cast<unsigned>(character));
        } else {
            quoted += character;
        }
    }
    return quoted + '"';
}

bool isWhole(double value) {
    return std::abs(value) < 1e15 && value == std::floor(value);
}

// Every digit, a whole number written out whole: 100000 points, not 1e+05.
std::string exactNumber(double value) {
    return isWhole(value) ? cFormat("%.0f", value) : shortestNumber(value);
}

// Whole seconds as they are (an interval, or τ at one), others with six digits at most.
std::string secondsText(double seconds) {
    return (isWhole(seconds) ? exactNumber(seconds) : cFormat("%.6g", seconds)) + " s";
}

} // namespace

std::vector<RunFigure> runFigures(const RunStatistics& statistics,
                                  std::optional<std::int64_t> missedPoints) {
    const auto count = [](std::optional<std::int64_t> value) {
        return value ? std::optional(static_cast<double>(*value)) : std::nullopt;
    };
    return {
        {"points", FigureKind::Count, count(statistics.count()), {}},
        {"points_missed", FigureKind::Count, count(missedPoints), {}},
        {"mean", FigureKind::Power, statistics.mean(), {}},
        {"min", FigureKind::Power, statistics.min(), {}},
        {"max", FigureKind::Power, statistics.max(), {}},
        {"std_dev", FigureKind::Power, statistics.standardDeviation(), {}},
        {"rms_stability_pct", FigureKind::Percent, statistics.rmsStabilityPct(), {}},
        {"peak_to_peak_pct", FigureKind::Percent, statistics.peakToPeakPct(), {}},
        {"drift_pct_per_h", FigureKind::Drift, statistics.driftPctPerHour(), {}},
    };
}

std::string figureForPeople(const RunFigure& figure, std::optional<PowerUnit> unit) {
    if (figure.kind == FigureKind::Text || figure.kind == FigureKind::Count) {
        return exactFigure(figure);
    }
    if (!figure.value) {
        return kNotAvailable;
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
    default:
        break;
    }
    return cFormat("%.4g", value);
}

std::string exactFigure(const RunFigure& figure) {
    if (figure.kind == FigureKind::Text) {
        return figure.text.value_or(kNotAvailable);
    }
    return figure.value ? exactNumber(*figure.value) : kNotAvailable;
}

std::string jsonFigure(const RunFigure& figure) {
    if (figure.kind == FigureKind::Text) {
        return figure.text ? jsonString(*figure.text) : "null";
    }
    // JSON has no infinity: a figure that overflowed has no meaning either.
    return figure.value && std::isfinite(*figure.value) ? exactNumber(*figure.value) : "null";
}

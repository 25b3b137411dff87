// SPDX-License-Identifier: MIT
#include "run_figures.h"

// Turns a run's statistics into a fixed list of keyed figures, and a single figure into its text
// for a file. A statistic without a value still gets its entry, so the keys and their order stay
// the same for each run and the gap shows only as "n/a".
std::vector<RunFigure> runFigures(const RunStatistics& statistics,
                                  std::optional<std::int64_t> missedPoints, ChannelKind kind) {
    const auto count = [](std::optional<std::int64_t> value) {
        return value ? std::optional(static_cast<double>(*value)) : std::nullopt;
    };
    // For a ratio only mean, min, max and std_dev change kind; the other entries keep theirs.
    const FigureKind value = kind == ChannelKind::Ratio ? FigureKind::Percent : FigureKind::Power;
    return {
        {"points", FigureKind::Count, count(statistics.count()), {}},
        {"points_missed", FigureKind::Count, count(missedPoints), {}},
        {"mean", value, statistics.mean(), {}},
        {"min", value, statistics.min(), {}},
        {"max", value, statistics.max(), {}},
        {"std_dev", value, statistics.standardDeviation(), {}},
        {"rms_stability_pct", FigureKind::Percent, statistics.rmsStabilityPct(), {}},
        {"peak_to_peak_pct", FigureKind::Percent, statistics.peakToPeakPct(), {}},
        {"drift_pct_per_h", FigureKind::Drift, statistics.driftPctPerHour(), {}},
    };
}

// Only a Text figure reads `text`; for other kinds `value` alone decides.
std::string exactFigure(const RunFigure& figure) {
    if (figure.kind == FigureKind::Text) {
        return figure.text.value_or(kFigureNotAvailable);
    }
    return figure.value ? exactNumber(*figure.value) : kFigureNotAvailable;
}

// SPDX-License-Identifier: MIT
// How a run's values spread, worked out when asked for: their counts in equal bins, with the mean
// and ±1σ marked.
#pragma once

#include "power_unit.h"

#include <QWidget>
#include <optional>
#include <span>

class QCPBars;
class QCPItemStraightLine;
class QCustomPlot;
class QLabel;

class HistogramView : public QWidget {
public:
    explicit HistogramView(QWidget* parent);

    // A channel's values, its empty cells (NaN) left out: a meter's powers in its unit or, with
    // none, a ratio in percent.
    void showRun(std::span<const double> values, std::optional<PowerUnit> unit);

private:
    QLabel* m_summary;
    QCustomPlot* m_plot;
    QCPBars* m_bars;
    QCPItemStraightLine* m_mean;
    QCPItemStraightLine* m_belowMean;
    QCPItemStraightLine* m_aboveMean;
};

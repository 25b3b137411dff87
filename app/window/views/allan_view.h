// SPDX-License-Identifier: MIT
// The Allan deviation of a run, worked out when asked for: σ(τ) on log-log axes, its table (τ,
// deviation, percent of the mean, pairs), and the τ0 it rests on.
#pragma once

#include "power_unit.h"

#include <QWidget>
#include <cstdint>
#include <optional>
#include <span>

class QCustomPlot;
class QLabel;
class QTableWidget;

class AllanView : public QWidget {
public:
    explicit AllanView(QWidget* parent);

    // A channel's values with the rows' running times, at the run's interval (0: τ0 is the
    // points' own mean spacing, and the view says so), in its meter's unit or, with none, a
    // ratio's percent.
    void showRun(std::span<const double> values, std::span<const double> timesSec,
                 std::uint16_t intervalSec, std::optional<PowerUnit> unit);

private:
    QLabel* m_tau0;
    QCustomPlot* m_plot;
    QTableWidget* m_table;
};

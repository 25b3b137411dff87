// SPDX-License-Identifier: MIT
// The parts the statistics window's worked-out tabs are built of: a line of notes over a plot of
// the size its figures read well at.
#pragma once

#include "custom_plot.h"

#include <QLabel>

inline QLabel* statisticsNote(QWidget* parent, const QString& name) {
    auto* note = new QLabel(parent);
    note->setObjectName(name);
    note->setWordWrap(true);
    return note;
}

inline QCustomPlot* statisticsPlot(QWidget* parent, const QString& name) {
    auto* plot = new QCustomPlot(parent);
    plot->setObjectName(name);
    plot->setMinimumSize(400, 220);
    return plot;
}

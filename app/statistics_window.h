// SPDX-License-Identifier: MIT
// A small window beside the main one with the stability figures of the current or last run, in
// the meter's unit, brought up to date as each point is recorded.
#pragma once

#include "power_unit.h"

#include <QWidget>

class QFormLayout;
class QLabel;
class RunRecorder;

class StatisticsWindow : public QWidget {
    Q_OBJECT

public:
    explicit StatisticsWindow(QWidget* owner);

    void showFigures(const RunRecorder& run, PowerUnit unit);
    // Shows the window beside its owner's frame, raised if it was already open.
    void openBeside(const QWidget& owner);

private:
    QLabel* addFigure(QFormLayout* layout, const QString& caption, const QString& name);

    QLabel* m_recorded;
    QLabel* m_missed;
    QLabel* m_runningTime;
    QLabel* m_mean;
    QLabel* m_min;
    QLabel* m_max;
    QLabel* m_deviation;
    QLabel* m_rmsStability;
    QLabel* m_peakToPeak;
    QLabel* m_drift;
    QLabel* m_started;
};

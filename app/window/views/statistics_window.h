// SPDX-License-Identifier: MIT
// A small window beside the main one with the stability figures of the current or last run, in
// the meter's unit, brought up to date as each point is recorded; and, worked out only when
// their tab is opened or Update is pressed, the run's Allan deviation and histogram.
#pragma once

#include "power_unit.h"

#include <QWidget>

class AllanView;
class HistogramView;
class QFormLayout;
class QLabel;
class QTabWidget;
class RunRecorder;

class StatisticsWindow : public QWidget {
    Q_OBJECT

public:
    explicit StatisticsWindow(QWidget* owner);

    // The run is kept for the tabs worked out on demand; it must outlive the window.
    void showFigures(const RunRecorder& run, PowerUnit unit);
    // Shows the window beside its owner's frame, raised if it was already open.
    void openBeside(const QWidget& owner);

private:
    QWidget* figuresPage();
    QWidget* onDemandPage(QWidget* view);
    QLabel* addFigure(QFormLayout* layout, const QString& caption, const QString& name);
    // Works out the Allan deviation or the histogram of the run as it stands, when its tab is
    // the one shown.
    void showOnDemandTab();

    QTabWidget* m_tabs;
    AllanView* m_allan;
    HistogramView* m_histogram;
    const RunRecorder* m_run = nullptr;
    PowerUnit m_unit = PowerUnit::Milliwatt;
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

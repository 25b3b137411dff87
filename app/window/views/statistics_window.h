// SPDX-License-Identifier: MIT
// A small window beside the main one with the stability figures of the current or last run, in
// the meter's unit, brought up to date as each point is recorded; and, worked out only when
// their tab is opened or Update is pressed, the run's Allan deviation and histogram. A run of
// several channels (a bench's meters and their ratio) shows the one the operator chooses.
#pragma once

#include "power_unit.h"
#include "statistics_channel.h"

#include <QWidget>
#include <cstddef>
#include <span>
#include <vector>

class AllanView;
class HistogramView;
class QComboBox;
class QFormLayout;
class QLabel;
class QTabWidget;
class RunRecorder;

class StatisticsWindow : public QWidget {
    Q_OBJECT

public:
    explicit StatisticsWindow(QWidget* owner);

    // The run is kept for the tabs worked out on demand; it must outlive the window. The run of
    // one meter, which its channel list does not name.
    void showFigures(const RunRecorder& run, PowerUnit unit);
    // The run's channels in its order (statisticsChannels), listed for the operator to choose
    // from when there is more than one; the figures are the chosen channel's. The choice stays
    // while the channels do; other channels start from the first. None counts as one meter in mW.
    void showFigures(const RunRecorder& run, std::span<const StatisticsChannel> channels);
    // Shows the window beside its owner's frame, raised if it was already open.
    void openBeside(const QWidget& owner);

private:
    QWidget* channelRow();
    QWidget* figuresPage();
    QWidget* onDemandPage(QWidget* view);
    QLabel* addFigure(QFormLayout* layout, const QString& caption, const QString& name);
    std::size_t chosenChannel() const;
    void showChosenFigures();
    // Works out the chosen channel's Allan deviation or histogram as the run stands, when its tab
    // is the one shown.
    void showOnDemandTab();

    QWidget* m_channelRow;
    QComboBox* m_channelList;
    QTabWidget* m_tabs;
    AllanView* m_allan;
    HistogramView* m_histogram;
    const RunRecorder* m_run = nullptr;
    std::vector<StatisticsChannel> m_channels = std::vector<StatisticsChannel>(1);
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

// SPDX-License-Identifier: MIT
#include "statistics_window.h"

#include "run_recorder.h"
#include "statistics_texts.h"
#include "window_beside.h"

#include <QFormLayout>
#include <QLabel>

// Shows a run's figures as a column of captioned labels in a tool window that belongs to its
// owner. The constructor makes one label per figure through addFigure(), and showFigures() later
// overwrites their texts from the recorder. Neither the run nor the unit is kept, so the window
// changes only when showFigures() is called again.
StatisticsWindow::StatisticsWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setWindowTitle(QStringLiteral("Statistics"));
    auto* layout = new QFormLayout(this);
    // Rows appear in the order of these calls.
    m_recorded = addFigure(layout, QStringLiteral("Points recorded"), QStringLiteral("recorded"));
    m_missed = addFigure(layout, QStringLiteral("Points missed"), QStringLiteral("missed"));
    m_runningTime =
        addFigure(layout, QStringLiteral("Running time"), QStringLiteral("runningTime"));
    m_mean = addFigure(layout, QStringLiteral("Mean"), QStringLiteral("mean"));
    m_min = addFigure(layout, QStringLiteral("Min"), QStringLiteral("min"));
    m_max = addFigure(layout, QStringLiteral("Max"), QStringLiteral("max"));
    m_deviation =
        addFigure(layout, QStringLiteral("Standard deviation"), QStringLiteral("deviation"));
    m_rmsStability =
        addFigure(layout, QStringLiteral("RMS stability"), QStringLiteral("rmsStability"));
    m_peakToPeak = addFigure(layout, QStringLiteral("Peak to peak"), QStringLiteral("peakToPeak"));
    m_drift = addFigure(layout, QStringLiteral("Drift"), QStringLiteral("drift"));
    m_started = addFigure(layout, QStringLiteral("Started"), QStringLiteral("started"));
}

// Adds a row at the bottom and returns its value label, which reads "n/a" until the first
// showFigures(). The window is the label's parent and deletes it.
QLabel* StatisticsWindow::addFigure(QFormLayout* layout, const QString& caption,
                                    const QString& name) {
    auto* value = new QLabel(QStringLiteral("n/a"), this);
    value->setObjectName(name);
    // Figures are copied into reports and lab books.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addRow(caption + QLatin1Char(':'), value);
    return value;
}

// Sets each label on each call, so nothing of an earlier run stays on screen. `unit` only goes
// into the power texts; the percent and drift figures do not take it.
void StatisticsWindow::showFigures(const RunRecorder& run, PowerUnit unit) {
    const RunStatistics& figures = run.statistics();
    m_recorded->setText(QString::number(figures.count()));
    m_missed->setText(QString::number(run.missedPoints()));
    m_runningTime->setText(runningTimeText(run.runningSec()));
    m_mean->setText(powerFigureText(figures.mean(), unit));
    m_min->setText(powerFigureText(figures.min(), unit));
    m_max->setText(powerFigureText(figures.max(), unit));
    m_deviation->setText(powerFigureText(figures.standardDeviation(), unit));
    m_rmsStability->setText(percentFigureText(figures.rmsStabilityPct()));
    m_peakToPeak->setText(percentFigureText(figures.peakToPeakPct()));
    m_drift->setText(driftFigureText(figures.driftPctPerHour()));
    // A default-made QDateTime is invalid, so a recorder without a start time gives "n/a" here.
    m_started->setText(run.startedAt().isValid()
                           ? QLocale().toString(run.startedAt(), QLocale::ShortFormat)
                           : QStringLiteral("n/a"));
}

// The leading :: is needed: the member of the same name hides the free function inside the class.
void StatisticsWindow::openBeside(const QWidget& owner) {
    ::openBeside(*this, owner, BesideEnd::Top);
}

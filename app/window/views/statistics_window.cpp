// SPDX-License-Identifier: MIT
#include "statistics_window.h"

#include "allan_view.h"
#include "histogram_view.h"
#include "run_recorder.h"
#include "statistics_texts.h"
#include "window_beside.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

// Shows a run's statistics on three tabs, for the channel chosen in a list above them. showFigures
// stores the run and its channels and refreshes the plain figures at once. The Allan deviation and
// the histogram are worked out only when their tab is opened, its Update button is pressed or
// another channel is chosen while it is in front. All of these read the same stored run and take
// the list's current place as the channel's number.
StatisticsWindow::StatisticsWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setWindowTitle(QStringLiteral("Statistics"));
    m_channelRow = channelRow();
    // Both views must exist before onDemandPage puts them on their pages.
    m_allan = new AllanView(this);
    m_histogram = new HistogramView(this);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(figuresPage(), QStringLiteral("&Figures"));
    m_tabs->addTab(onDemandPage(m_allan), QStringLiteral("&Allan deviation"));
    m_tabs->addTab(onDemandPage(m_histogram), QStringLiteral("&Histogram"));
    // Connected after the tabs are added, because adding the first one already changes the current
    // tab.
    connect(m_tabs, &QTabWidget::currentChanged, this, &StatisticsWindow::showOnDemandTab);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_channelRow);
    layout->addWidget(m_tabs);
}

QWidget* StatisticsWindow::channelRow() {
    auto* row = new QWidget(this);
    auto* label = new QLabel(QStringLiteral("&Channel:"), row);
    m_channelList = new QComboBox(row);
    m_channelList->setObjectName(QStringLiteral("channel"));
    m_channelList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(m_channelList);
    // Another channel refreshes the figures whichever tab is in front; the second call does
    // nothing while the figures' own tab is.
    connect(m_channelList, &QComboBox::currentIndexChanged, this, [this] {
        showChosenFigures();
        showOnDemandTab();
    });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(m_channelList);
    layout->addStretch(1);
    // A run of one meter has nothing to choose.
    row->hide();
    return row;
}

// The labels are made once and kept, and showChosenFigures only replaces their text.
QWidget* StatisticsWindow::figuresPage() {
    auto* page = new QWidget(this);
    auto* layout = new QFormLayout(page);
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
    return page;
}

QWidget* StatisticsWindow::onDemandPage(QWidget* view) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    // The layout makes the page the view's parent. showOnDemandTab depends on this to tell which
    // tab is in front.
    layout->addWidget(view, 1);
    // A run under way gains points; its Allan deviation and histogram follow only when asked.
    auto* update = new QPushButton(QStringLiteral("&Update"), page);
    update->setObjectName(QStringLiteral("update"));
    connect(update, &QPushButton::clicked, this, &StatisticsWindow::showOnDemandTab);
    layout->addWidget(update, 0, Qt::AlignRight);
    return page;
}

QLabel* StatisticsWindow::addFigure(QFormLayout* layout, const QString& caption,
                                    const QString& name) {
    // The placeholder stands until the first run is shown.
    auto* value = new QLabel(QStringLiteral("n/a"), this);
    value->setObjectName(name);
    // Figures are copied into reports and lab books.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addRow(caption + QLatin1Char(':'), value);
    return value;
}

// For a run of one meter: wraps the unit in one unnamed channel. The span over this local is good
// only during the call, which is enough because the other overload copies the channels.
void StatisticsWindow::showFigures(const RunRecorder& run, PowerUnit unit) {
    const StatisticsChannel meter{QString(), unit};
    showFigures(run, std::span(&meter, 1));
}

void StatisticsWindow::showFigures(const RunRecorder& run,
                                   std::span<const StatisticsChannel> channels) {
    // Only the address is kept, and later tab changes, channel choices and Update presses read
    // through it, so the run must outlive its use here.
    m_run = &run;
    // No channels at all become one default channel in milliwatts, so the list has an entry at
    // place 0 once a run is set.
    const std::vector<StatisticsChannel> listed =
        channels.empty() ? std::vector<StatisticsChannel>(1)
                         : std::vector<StatisticsChannel>(channels.begin(), channels.end());
    // An unchanged list is left alone, so calling this again for each new point keeps the
    // operator's choice of channel. A list that differs in a name, a unit or the order goes back
    // to its first entry.
    if (listed != m_channels) {
        m_channels = listed;
        // The list is filled anew without showing each entry's figures on the way.
        const QSignalBlocker quiet(m_channelList);
        m_channelList->clear();
        for (const StatisticsChannel& channel : m_channels) {
            m_channelList->addItem(channel.name);
        }
        m_channelList->setCurrentIndex(0);
        m_channelRow->setVisible(m_channels.size() > 1);
    }
    // An open Allan or histogram tab is not redrawn here, and shows the earlier points until it is
    // asked to update.
    showChosenFigures();
}

// An empty list has the index -1, which would become a huge number when cast; it counts as the
// first channel instead.
std::size_t StatisticsWindow::chosenChannel() const {
    return static_cast<std::size_t>(std::max(m_channelList->currentIndex(), 0));
}

void StatisticsWindow::showChosenFigures() {
    // Without a run m_channels may still be empty, so this has to come before the look-up by
    // place.
    if (!m_run) {
        return;
    }
    const std::size_t channel = chosenChannel();
    const std::optional<PowerUnit> unit = m_channels[channel].unit;
    // The place in the list serves as the recorder's channel number too, so the channels given to
    // showFigures must be in the run's own order.
    const RunStatistics& figures = m_run->statistics(channel);
    m_recorded->setText(QString::number(figures.count()));
    m_missed->setText(QString::number(m_run->missedPoints(channel)));
    m_runningTime->setText(runningTimeText(m_run->runningSec()));
    m_mean->setText(channelFigureText(figures.mean(), unit));
    m_min->setText(channelFigureText(figures.min(), unit));
    m_max->setText(channelFigureText(figures.max(), unit));
    m_deviation->setText(channelFigureText(figures.standardDeviation(), unit));
    m_rmsStability->setText(percentFigureText(figures.rmsStabilityPct()));
    m_peakToPeak->setText(percentFigureText(figures.peakToPeakPct()));
    m_drift->setText(driftFigureText(figures.driftPctPerHour()));
    // A run without a valid start time says n/a instead of showing an empty text.
    m_started->setText(m_run->startedAt().isValid()
                           ? QLocale().toString(m_run->startedAt(), QLocale::ShortFormat)
                           : QStringLiteral("n/a"));
}

void StatisticsWindow::showOnDemandTab() {
    if (!m_run) {
        return;
    }
    const std::size_t channel = chosenChannel();
    const std::optional<PowerUnit> unit = m_channels[channel].unit;
    const RunBuffer& points = m_run->points();
    // The tab widget holds the pages, not the views, so each view's parent is compared. On the
    // figures tab neither matches and nothing is worked out.
    if (m_tabs->currentWidget() == m_allan->parentWidget()) {
        // The planned interval goes along as it is; at 0 the view reports the readings' mean
        // spacing as τ0.
        m_allan->showRun(points.values(channel), points.timesSec(), m_run->plan().intervalSec,
                         unit);
    } else if (m_tabs->currentWidget() == m_histogram->parentWidget()) {
        m_histogram->showRun(points.values(channel), unit);
    }
}

// The leading colons reach the free function that this method's own name hides.
void StatisticsWindow::openBeside(const QWidget& owner) {
    ::openBeside(*this, owner, BesideEnd::Top);
}

// Qt's meta-object code for this class, generated from its header.
#include "moc_statistics_window.cpp"

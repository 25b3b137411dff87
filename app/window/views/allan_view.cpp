// SPDX-License-Identifier: MIT
#include "allan_view.h"

#include "allan_deviation.h"
#include "c_format.h"
#include "custom_plot.h"
#include "statistics_tab_parts.h"
#include "statistics_texts.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Room around the points on a logarithmic axis: a factor, not a sum.
constexpr double kLogMargin = 1.6;

// Draws a run's Allan deviation as a log-log curve and lists the same points in a table beneath
// it. The constructor builds the note, the plot and the four empty columns once, and showRun
// refills all three on each call. The view keeps none of the values it is given, so points added
// to the run later show only when showRun is called again.
QString number(const char* format, double value) {
    return QString::fromStdString(cFormat(format, value));
}

// A logarithmic axis takes both steps: the scale type changes how values map to pixels, and the
// ticker puts the ticks at powers instead of at even steps. The number format writes those powers
// as 10 with a raised exponent.
void useLogarithmicScale(QCPAxis* axis, const QString& label) {
    axis->setScaleType(QCPAxis::stLogarithmic);
    axis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    axis->setNumberFormat(QStringLiteral("gb"));
    axis->setLabel(label);
}

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Leaving out the editable flag lets a figure be selected but not typed over.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

AllanView::AllanView(QWidget* parent) : QWidget(parent) {
    m_tau0 = statisticsNote(this, QStringLiteral("tau0"));
    m_plot = statisticsPlot(this, QStringLiteral("allanPlot"));
    useLogarithmicScale(m_plot->xAxis, QStringLiteral("τ (s)"));
    // What is drawn is the "% of mean" column: for a ratio, not the deviation's own percentage
    // points.
    useLogarithmicScale(m_plot->yAxis, QStringLiteral("Allan deviation (% of mean)"));
    // The plot's one graph, which showRun fills as graph(0).
    QCPGraph* graph = m_plot->addGraph();
    graph->setPen(QPen(Qt::red, 2));
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 6));

    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("allanTable"));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumHeight(180);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tau0);
    layout->addWidget(m_plot, 3);
    layout->addWidget(m_table, 2);
}

void AllanView::showRun(std::span<const double> values, std::span<const double> timesSec,
                        std::uint16_t intervalSec, std::optional<PowerUnit> unit) {
    // The deviation's unit changes with the channel, so the headings are set for each run. This
    // also creates the heading items, and must come before the tooltip below, which needs the item
    // of column 1 to exist.
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("τ (s)"),
         QStringLiteral("Deviation (%1)").arg(allanDeviationUnitSymbol(unit)),
         QStringLiteral("% of mean"), QStringLiteral("Pairs")});
    // The empty text for a meter removes the tooltip that a ratio shown earlier left behind.
    m_table->horizontalHeaderItem(1)->setToolTip(
        unit ? QString()
             : QStringLiteral("In percentage points of the ratio, whose values are percents"));
    const auto [tau0, table] = runAllanDeviation(values, timesSec, intervalSec);
    if (!tau0) {
        m_tau0->setText(QStringLiteral("τ0 cannot be had: the points have no time between them."));
    } else if (intervalSec == 0) {
        m_tau0->setText(
            QStringLiteral("τ0 = %1 s, the readings' own mean spacing (the run's interval is 0).")
                .arg(number("%.4g", *tau0)));
    } else {
        m_tau0->setText(QStringLiteral("τ0 = %1 s, the run's interval.").arg(intervalSec));
    }
    // Added to the τ0 note rather than replacing it, since τ0 can be known while the table is
    // still empty.
    if (tau0 && table.empty()) {
        m_tau0->setText(m_tau0->text() +
                        QStringLiteral(" Too few points, or a mean of 0: an Allan deviation needs "
                                       "at least three."));
    }

    // Drops the surplus rows of a longer table shown before; in the rows that stay, setItem
    // deletes the old cell and takes ownership of the new one.
    m_table->setRowCount(static_cast<int>(table.size()));
    QVector<double> taus;
    QVector<double> percents;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const AllanPoint& point = table[i];
        const int row = static_cast<int>(i);
        m_table->setItem(row, 0, cell(number("%.4g", point.tauSec)));
        m_table->setItem(row, 1, cell(number("%.4g", point.adev)));
        m_table->setItem(row, 2, cell(number("%.4g", point.adevPct)));
        m_table->setItem(row, 3, cell(QString::number(point.pairs)));
        // A deviation of 0 has no place on a logarithmic axis.
        if (point.adevPct > 0.0) {
            // A point left out here keeps its row in the table, so the curve can have fewer points
            // than the table has rows.
            taus << point.tauSec;
            percents << point.adevPct;
        }
    }
    // The last argument tells the plot that the keys are sorted already, so the table has to come
    // in rising τ. The range below relies on the same order when it takes the first and last τ as
    // the ends.
    m_plot->graph(0)->setData(taus, percents, true);
    // Without a point to draw the axes keep their ranges, as there is no smallest or largest value
    // to read.
    if (!taus.isEmpty()) {
        const auto [low, high] = std::minmax_element(percents.begin(), percents.end());
        // Dividing and multiplying by the same factor leaves equal room at both ends of a
        // logarithmic axis and keeps the lower end above 0: τ from 1 to 100 gives 0.625 to 160. A
        // lone point still gets a range of some width.
        m_plot->xAxis->setRange(taus.front() / kLogMargin, taus.back() * kLogMargin);
        m_plot->yAxis->setRange(*low / kLogMargin, *high * kLogMargin);
    }
    m_plot->replot();
}

// SPDX-License-Identifier: MIT
#include "histogram_view.h"

#include "c_format.h"
#include "custom_plot.h"
#include "statistics_tab_parts.h"
#include "statistics_texts.h"
#include "value_histogram.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The bar of values that are all the same gets a width of its own, a small share of its value.
constexpr double kLoneBarShare = 0.01;

// Shows how a run's values spread: bars of their counts, vertical lines at the mean and one σ to
// either side, and a sentence with the same figures. The constructor creates the bars and the
// three lines once, the lines hidden. Each showRun then hides the lines, works out a new histogram
// and places again only the lines it has figures for, so nothing of the run before stays on the
// plot.
QString number(double value) {
    return QString::fromStdString(cFormat("%.6g", value));
}

// The line registers itself with the plot, which owns and deletes it. It stays hidden until
// placeAt gives it a position.
QCPItemStraightLine* marker(QCustomPlot* plot, const QString& name, Qt::PenStyle style) {
    auto* line = new QCPItemStraightLine(plot);
    line->setObjectName(name);
    line->setPen(QPen(Qt::blue, 2, style));
    line->setVisible(false);
    return line;
}

// A straight line runs without end through its two points, so the same x in both makes it vertical
// over the full height. The y values matter only in that they differ.
void placeAt(QCPItemStraightLine* line, double x) {
    line->point1->setCoords(x, 0.0);
    line->point2->setCoords(x, 1.0);
    line->setVisible(true);
}

} // namespace

HistogramView::HistogramView(QWidget* parent) : QWidget(parent) {
    m_summary = statisticsNote(this, QStringLiteral("histogramSummary"));
    m_plot = statisticsPlot(this, QStringLiteral("histogramPlot"));
    m_plot->yAxis->setLabel(QStringLiteral("Points"));
    m_bars = new QCPBars(m_plot->xAxis, m_plot->yAxis);
    m_bars->setPen(QPen(Qt::darkRed));
    m_bars->setBrush(QColor(220, 80, 60, 160));
    m_mean = marker(m_plot, QStringLiteral("mean"), Qt::SolidLine);
    m_belowMean = marker(m_plot, QStringLiteral("minusSigma"), Qt::DashLine);
    m_aboveMean = marker(m_plot, QStringLiteral("plusSigma"), Qt::DashLine);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_plot, 1);
}

void HistogramView::showRun(std::span<const double> values, std::optional<PowerUnit> unit) {
    const QString symbol = channelUnitSymbol(unit);
    m_plot->xAxis->setLabel(
        (unit ? QStringLiteral("Power (%1)") : QStringLiteral("Ratio (%1)")).arg(symbol));
    const std::optional<ValueHistogram> histogram = valueHistogram(values);
    // Done before the early return and before σ is looked at, so neither an empty run nor one
    // without σ shows old lines.
    for (QCPItemStraightLine* line : {m_mean, m_belowMean, m_aboveMean}) {
        line->setVisible(false);
    }
    if (!histogram) {
        m_bars->data()->clear();
        m_summary->setText(QStringLiteral("No points to count."));
        m_plot->replot();
        return;
    }
    // Values that are all the same give a bin width of 0, which would draw nothing. A lone value
    // of 5 gets a bar 0.05 wide, and a value of 0 gets the floor of 1e-9.
    const double width = histogram->binWidth > 0.0
                             ? histogram->binWidth
                             : std::max(std::abs(histogram->lowest) * kLoneBarShare, 1e-9);
    QVector<double> centres;
    QVector<double> counts;
    std::int64_t counted = 0;
    for (std::size_t i = 0; i < histogram->counts.size(); ++i) {
        // The plot centres each bar on its key, hence the half bin: from a lowest value of 2 in
        // bins of 0.5, the first centre is 2.25 and the fourth 3.75. With a bin width of 0 the
        // centre is the value itself.
        centres << histogram->lowest + (static_cast<double>(i) + 0.5) * histogram->binWidth;
        counts << static_cast<double>(histogram->counts[i]);
        counted += histogram->counts[i];
    }
    m_bars->setWidth(width);
    m_bars->setData(centres, counts, true);
    placeAt(m_mean, histogram->mean);
    // The last three texts go in with one call, which replaces their markers in a single pass, so
    // a percent sign in the symbol is not read as the start of another marker. The symbol fills
    // both places marked %4.
    QString summary = QStringLiteral("%1 points in %2 bins of %3 %4; mean %5 %4")
                          .arg(counted)
                          .arg(histogram->counts.size())
                          .arg(number(histogram->binWidth), symbol, number(histogram->mean));
    if (const std::optional<double> sigma = histogram->standardDeviation) {
        placeAt(m_belowMean, histogram->mean - *sigma);
        placeAt(m_aboveMean, histogram->mean + *sigma);
        summary += QStringLiteral(", σ %1 %2 (dashed: ±1σ)").arg(number(*sigma), symbol);
    }
    m_summary->setText(summary + QLatin1Char('.'));
    const double low = histogram->lowest - width;
    const double high = histogram->lowest + static_cast<double>(counts.size()) * width + width;
    const double sigmaReach = histogram->standardDeviation.value_or(0.0) * 1.2;
    // One bar's width is left free on each side, widened where 1.2σ from the mean reaches further,
    // so the dashed lines stay in view. Four bins of 0.5 from 2 give 1.5 to 4.5; a lone value of 5
    // gives 4.95 to 5.1.
    m_plot->xAxis->setRange(std::min(low, histogram->mean - sigmaReach),
                            std::max(high, histogram->mean + sigmaReach));
    m_plot->yAxis->setRange(0.0, *std::max_element(counts.begin(), counts.end()) * 1.1);
    m_plot->replot();
}

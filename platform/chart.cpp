// SPDX-License-Identifier: MIT
// The chart: a QCustomPlot with a title, titled axes and line series that grow one point at a
// time at a cost that does not depend on how many points they hold.
#include "chart.h"

#include "exceptions.h"
#include "replacing_file.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kLegendPointSize = 7.0;
const QSize kLegendIconSize(16, 8);
// White and grey at a quarter and a half of full strength.
const QColor kLegendFill(255, 255, 255, 64);
const QColor kLegendBorder(128, 128, 128, 128);

// A degenerate range (one point, or a flat line) still gets an axis the operator can read.
QCPRange paddedRange(double low, double high, double fraction) {
    const double span = high - low;
    const double pad = span > 0 ? span * fraction : std::max(1.0, std::abs(high) * 0.05);
    return QCPRange(low - pad, high + pad);
}

void widen(std::optional<QCPRange>& range, double value) {
    if (!range) {
        range = QCPRange(value, value);
    } else {
        range->expand(value);
    }
}

void widen(std::optional<QCPRange>& range, const std::optional<QCPRange>& other) {
    if (other) {
        widen(range, other->lower);
        widen(range, other->upper);
    }
}

} // namespace

TLineSeries::TLineSeries(TChart& chart, const QColor& color, ValueAxisSide side)
    : m_chart(chart), m_graph(chart.addGraph(
                          chart.xAxis, side == ValueAxisSide::Right ? chart.yAxis2 : chart.yAxis)) {
    m_graph->setPen(QPen(color));
    m_graph->setLineStyle(QCPGraph::lsLine);
    m_graph->setScatterStyle(QCPScatterStyle::ssNone);
    m_graph->setAdaptiveSampling(true);
    m_chart.m_series.push_back(this);
    m_chart.showAxesAndLegend();
}

TLineSeries::~TLineSeries() {
    std::erase(m_chart.m_series, this);
    m_chart.removeGraph(m_graph);
    m_chart.showAxesAndLegend();
}

void TLineSeries::AddXY(double x, double y) {
    // Points arrive in ascending x, so the container appends without re-sorting.
    m_graph->addData(x, y);
    widen(m_xRange, x);
    if (std::isfinite(y)) {
        widen(m_yRange, y);
    }
    if (m_chart.followsNewPoints()) {
        m_chart.fitAxes();
    }
    m_chart.replot(QCustomPlot::rpQueuedReplot);
}

void TLineSeries::Clear() {
    m_graph->data()->clear();
    m_xRange.reset();
    m_yRange.reset();
    m_chart.m_following = true;
    m_chart.replot(QCustomPlot::rpQueuedReplot);
}

int TLineSeries::Count() const {
    return m_graph->dataCount();
}

void TLineSeries::setTitle(const QString& title) {
    m_graph->setName(title);
    m_chart.replot(QCustomPlot::rpQueuedReplot);
}

std::optional<int> TLineSeries::nearestShownPoint(double pointerX) const {
    const QCPGraphDataContainer& data = *m_graph->data();
    const double x = m_graph->keyAxis()->pixelToCoord(pointerX);
    if (data.isEmpty()) {
        return std::nullopt;
    }
    // The points are in ascending x: the nearest is one of the two around x.
    auto after = std::lower_bound(data.constBegin(), data.constEnd(), QCPGraphData(x, 0),
                                  qcpLessThanSortKey<QCPGraphData>);
    if (after == data.constEnd() ||
        (after != data.constBegin() && x - std::prev(after)->key < after->key - x)) {
        --after;
    }
    // A gap has nothing to tell.
    if (!m_graph->keyAxis()->range().contains(after->key) || !std::isfinite(after->value)) {
        return std::nullopt;
    }
    return static_cast<int>(after - data.constBegin());
}

QPointF TLineSeries::pixelOf(int index) const {
    const QCPGraphData& point = *(m_graph->data()->constBegin() + index);
    return m_graph->coordsToPixels(point.key, point.value);
}

TChart::TChart(QWidget* parent) : QCustomPlot(parent) {
    setNoAntialiasingOnDrag(true);
    plotLayout()->setAutoMargins(QCP::msNone);
    // Hovering shows the point under the pointer, with no button held.
    setMouseTracking(true);
    // The legend stands over the plot: small, and the traces show through it.
    QFont legendFont = font();
    legendFont.setPointSizeF(kLegendPointSize);
    legend->setFont(legendFont);
    legend->setIconSize(kLegendIconSize);
    legend->setRowSpacing(0);
    legend->setMargins(QMargins(3, 1, 3, 1));
    legend->setBrush(kLegendFill);
    legend->setBorderPen(QPen(kLegendBorder));
}

void TChart::fitAxes() {
    std::optional<QCPRange> x;
    std::optional<QCPRange> left;
    std::optional<QCPRange> right;
    for (const TLineSeries* series : m_series) {
        widen(x, series->m_xRange);
        widen(series->m_graph->valueAxis() == yAxis2 ? right : left, series->m_yRange);
    }
    if (x) {
        xAxis->setRange(x->lower == x->upper ? paddedRange(x->lower, x->upper, 0) : *x);
    }
    if (left) {
        yAxis->setRange(paddedRange(left->lower, left->upper, 0.05));
    }
    if (right) {
        yAxis2->setRange(paddedRange(right->lower, right->upper, 0.05));
    }
}

void TChart::showAxesAndLegend() {
    const bool rightUsed = std::ranges::any_of(m_series, [this](const TLineSeries* series) {
        return series->m_graph->valueAxis() == yAxis2;
    });
    yAxis2->setVisible(rightUsed);
    legend->setVisible(m_series.size() > 1);
    replot(rpQueuedReplot);
}

void TChart::setTitle(const QString& text, const QFont& font, const QColor& color) {
    if (!m_title) {
        plotLayout()->insertRow(0);
        m_title = new QCPTextElement(this);
        plotLayout()->addElement(0, 0, m_title);
    }
    m_title->setText(text);
    m_title->setFont(font);
    m_title->setTextColor(color);
}

void TChart::setBackgroundGradient(const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    setBackground(QBrush(gradient));
}

void TChart::SaveToBitmapFile(const QString& fileName) {
    const QImage image =
        toPixmap(width(), height()).toImage().convertToFormat(QImage::Format_RGB888);
    ReplacingFile file(fileName);
    if (!image.save(&file.device(), "BMP") || !file.commit()) {
        throw EWriteError(
            QStringLiteral("Cannot write file %1: %2").arg(fileName, file.errorString()));
    }
}

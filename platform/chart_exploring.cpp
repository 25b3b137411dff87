// SPDX-License-Identifier: MIT
// Exploring the chart with the mouse: the wheel zooms around the pointer, the time axis alone or,
// with Ctrl, the power axis; dragging pans; a double-click shows all points again; hovering
// shows the nearest point.
#include "chart.h"

#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Each notch of the wheel shows this share of what was shown, around the pointer.
constexpr double kZoomPerNotch = 0.85;
constexpr double kNotch = 120.0;
// Zoomed in further, an axis's numbers could no longer tell one tick from the next.
constexpr double kFinestSpanPerMagnitude = 1e-9;

bool readable(const QCPRange& range) {
    const double magnitude = std::max({1.0, std::abs(range.lower), std::abs(range.upper)});
    return QCPRange::validRange(range) && range.size() >= kFinestSpanPerMagnitude * magnitude;
}

} // namespace

void TChart::showAllPoints() {
    m_following = true;
    fitAxes();
    replot(rpQueuedReplot);
}

bool TChart::inPlot(QPointF position) const {
    // The axes' ends count: the first and last points lie on them.
    return QRectF(axisRect()->rect()).contains(position);
}

void TChart::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / kNotch;
    if (notches == 0 || !inPlot(event->position())) {
        event->ignore();
        return;
    }
    const bool powerAxis = event->modifiers().testFlag(Qt::ControlModifier);
    // Both power axes zoom together, so that traces on either keep their places to each other.
    const std::vector<QCPAxis*> axes =
        powerAxis ? std::vector<QCPAxis*>{yAxis, yAxis2} : std::vector<QCPAxis*>{xAxis};
    for (QCPAxis* axis : axes) {
        const double pointer =
            axis->pixelToCoord(powerAxis ? event->position().y() : event->position().x());
        const QCPRange before = axis->range();
        axis->scaleRange(std::pow(kZoomPerNotch, notches), pointer);
        if (!readable(axis->range())) {
            axis->setRange(before);
        }
    }
    m_following = false;
    replot(rpQueuedReplot);
    event->accept();
}

void TChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && inPlot(event->position())) {
        m_dragFrom = event->position();
        QToolTip::hideText();
    }
    QCustomPlot::mousePressEvent(event);
}

void TChart::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragFrom && event->buttons().testFlag(Qt::LeftButton)) {
        panBy(*m_dragFrom, event->position());
        m_dragFrom = event->position();
    } else {
        showNearestPoint(event);
    }
    QCustomPlot::mouseMoveEvent(event);
}

void TChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragFrom.reset();
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void TChart::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragFrom.reset();
        showAllPoints();
    }
    QCustomPlot::mouseDoubleClickEvent(event);
}

void TChart::leaveEvent(QEvent* event) {
    QToolTip::hideText();
    QCustomPlot::leaveEvent(event);
}

void TChart::panBy(QPointF from, QPointF to) {
    if (from == to) {
        return;
    }
    // The point under the pointer stays under it.
    xAxis->moveRange(xAxis->pixelToCoord(from.x()) - xAxis->pixelToCoord(to.x()));
    for (QCPAxis* axis : {yAxis, yAxis2}) {
        axis->moveRange(axis->pixelToCoord(from.y()) - axis->pixelToCoord(to.y()));
    }
    m_following = false;
    replot(rpQueuedReplot);
}

void TChart::showNearestPoint(const QMouseEvent* event) {
    const QPointF pointer = event->position();
    const TLineSeries* nearestSeries = nullptr;
    int nearestIndex = 0;
    double nearestDistance = std::numeric_limits<double>::infinity();
    if (inPlot(pointer)) {
        for (const TLineSeries* series : m_series) {
            const std::optional<int> index = series->nearestShownPoint(pointer.x());
            if (!index || !series->PointText) {
                continue;
            }
            const QPointF pixel = series->pixelOf(*index);
            const double distance = std::hypot(pixel.x() - pointer.x(), pixel.y() - pointer.y());
            if (inPlot(pixel) && distance < nearestDistance) {
                nearestSeries = series;
                nearestIndex = *index;
                nearestDistance = distance;
            }
        }
    }
    if (!nearestSeries) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(event->globalPosition().toPoint(), nearestSeries->PointText(nearestIndex),
                       this);
}

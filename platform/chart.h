// SPDX-License-Identifier: MIT
// The chart: a QCustomPlot with a title, titled axes and line series that grow one point at a
// time at a cost that does not depend on how many points they hold, and that the operator can
// zoom, pan and read point by point. Series in one unit share the left power axis; a series in
// another gets the right one. With more than one series a legend names them.
#pragma once

#include "custom_plot.h"

#include <functional>
#include <optional>
#include <vector>

class TChart;

// Which power axis a series is drawn against.
enum class ValueAxisSide { Left, Right };

class TLineSeries {
public:
    TLineSeries(TChart& chart, const QColor& color, ValueAxisSide side = ValueAxisSide::Left);
    ~TLineSeries();
    TLineSeries(const TLineSeries&) = delete;
    TLineSeries& operator=(const TLineSeries&) = delete;

    // Appends a point and, while the chart follows new points, widens the axes to it; the
    // repaint is queued, so a burst of points costs one redraw. A y that is no number (a meter
    // that gave no reading for the point) is a gap in the line and widens no axis.
    void AddXY(double x, double y);
    // Removes every point; the chart then follows the points to come.
    void Clear();
    int Count() const;
    // The name the legend gives the series.
    void setTitle(const QString& title);

    // The text shown while the pointer is nearest to a point, given the point's place in the
    // order the points were added, from 0.
    std::function<QString(int index)> PointText;

private:
    friend class TChart;

    // The point whose x is nearest to the pointer's, among the points the axes show.
    std::optional<int> nearestShownPoint(double pointerX) const;
    QPointF pixelOf(int index) const;

    TChart& m_chart;
    QCPGraph* m_graph;
    // The extent of the points, and of those with a y; nothing until there is one.
    std::optional<QCPRange> m_xRange;
    std::optional<QCPRange> m_yRange;
};

class TChart : public QCustomPlot {
public:
    explicit TChart(QWidget* parent);

    void setTitle(const QString& text, const QFont& font, const QColor& color);
    void setBackgroundGradient(const QColor& top, const QColor& bottom);

    // True until the operator zooms or pans: the axes then stay where the operator put them,
    // whatever points come, until a double-click shows all points again.
    bool followsNewPoints() const { return m_following; }
    void showAllPoints();

    // Draws the chart as it shows now, at its own size, into a new image, whether or not it is
    // on screen, and writes it as a Windows bitmap, replacing a file of that name only once
    // complete. Throws EFCreateError when the file cannot be created, EWriteError when it cannot
    // be written whole.
    void SaveToBitmapFile(const QString& fileName);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class TLineSeries;

    // Sets the axes to hold every series' points.
    void fitAxes();
    // The right power axis shown while a series uses it, and the legend while there are several.
    void showAxesAndLegend();
    bool inPlot(QPointF position) const;
    void panBy(QPointF from, QPointF to);
    void showNearestPoint(const QMouseEvent* event);

    QCPTextElement* m_title = nullptr;
    std::vector<TLineSeries*> m_series;
    bool m_following = true;
    std::optional<QPointF> m_dragFrom;
};

// SPDX-License-Identifier: MIT
// The chart: a QCustomPlot with a title, two titled axes and line series that grow one point at a
// time at a cost that does not depend on how many points they hold.
#pragma once

#include <qcustomplot.h>

class TChart;

class TLineSeries {
public:
    TLineSeries(TChart& chart, const QColor& color);

    // Appends a point and widens the axes to it; the repaint is queued, so a burst of points
    // costs one redraw.
    void AddXY(double x, double y);
    void Clear();
    int Count() const;

private:
    void widenAxesTo(double x, double y);

    TChart& m_chart;
    QCPGraph* m_graph;
    double m_minX = 0;
    double m_maxX = 0;
    double m_minY = 0;
    double m_maxY = 0;
};

class TChart : public QCustomPlot {
public:
    explicit TChart(QWidget* parent);

    void setTitle(const QString& text, const QFont& font, const QColor& color);
    void setBackgroundGradient(const QColor& top, const QColor& bottom);

    // Room kept free around the title, the axes and their labels, in percent of the chart's
    // width (left, right) or height (top, bottom), so that it grows and shrinks with the chart.
    void setMarginsPercent(const QMargins& percent);

    // Draws the chart at its own size into a new image, whether or not it is on screen, and
    // writes it as a Windows bitmap. Throws EFCreateError when the file cannot be created.
    void SaveToBitmapFile(const QString& fileName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyMargins();

    QCPTextElement* m_title = nullptr;
    QMargins m_marginsPercent;
};

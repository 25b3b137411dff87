// SPDX-License-Identifier: MIT
// A chart of several traces: the axes hold all of them, a trace in another unit on a right axis of
// its own, a legend once there is more than one, and a meter's missing reading as a gap.
#include "chart.h"

#include <QApplication>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <limits>

namespace chart_traces_test {
namespace {

// Puts series on a bare chart and checks the axis ranges, the right axis, the legend and the
// number of graphs. A series joins the chart when constructed and leaves it when destroyed, so the
// lifetimes in a test decide what is shown. Apart from the zoom test, ranges are read straight
// after AddXY without a replot, so the fit may not wait for one. The NaN here plays the missing
// reading.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

class ChartTraces : public ::testing::Test {
protected:
    void SetUp() override {
        chart.resize(532, 318);
        chart.show();
    }

    void settle() {
        chart.replot();
        QApplication::processEvents();
    }

    // The axis holds the span, with no more than the 5 % margin either side a fit leaves.
    static void expectHolds(const QCPRange& axis, double low, double high) {
        // For 2 to 19 the margin is 0.85, so the axis may start between 1.15 and 2 and end between
        // 19 and 19.85. The 1e-12 absorbs rounding.
        const double margin = 0.05 * (high - low) + 1e-12;
        EXPECT_LE(axis.lower, low);
        EXPECT_GE(axis.upper, high);
        EXPECT_GE(axis.lower, low - margin);
        EXPECT_LE(axis.upper, high + margin);
    }

    TChart chart{nullptr};
};

TEST_F(ChartTraces, TheAxesHoldEveryTraceAndAnotherUnitGetsTheRightAxis) {
    TLineSeries first(chart, Qt::red);
    TLineSeries second(chart, Qt::blue);
    // One trace covers x 0 to 9 and y 10 to 19, the other x 5 to 14 at y 2. Only their union gives
    // x 0 to 14 and y 2 to 19.
    for (int x = 0; x < 10; ++x) {
        first.AddXY(x, 10.0 + x);
        second.AddXY(x + 5, 2.0);
    }
    expectHolds(chart.yAxis->range(), 2.0, 19.0);
    EXPECT_EQ(chart.xAxis->range(), QCPRange(0, 14));
    EXPECT_FALSE(chart.yAxis2->visible());

    TLineSeries inWatts(chart, Qt::darkGreen, ValueAxisSide::Right);
    // The right axis shows as soon as the trace exists, before it has a point.
    EXPECT_TRUE(chart.yAxis2->visible());
    inWatts.AddXY(20, 0.5);
    inWatts.AddXY(21, 0.7);
    expectHolds(chart.yAxis2->range(), 0.5, 0.7);
    // The values 0.5 and 0.7 leave the left axis alone, while the shared x axis grows to 21.
    expectHolds(chart.yAxis->range(), 2.0, 19.0);
    EXPECT_EQ(chart.xAxis->range(), QCPRange(0, 21));
}

TEST_F(ChartTraces, AMissingReadingIsAGapThatWidensNoAxis) {
    TLineSeries series(chart, Qt::red);
    // A gap comes first, so the y range has to start from a later number: NaN compares false with
    // everything and would spoil a minimum or maximum begun with it.
    series.AddXY(0, kNoNumber);
    EXPECT_EQ(series.Count(), 1);
    series.AddXY(1, 4.0);
    series.AddXY(2, kNoNumber);
    series.AddXY(3, 6.0);
    EXPECT_EQ(series.Count(), 4) << "a gap keeps its place, so point numbers stay the run's rows";
    expectHolds(chart.yAxis->range(), 4.0, 6.0);
    // The numbers start at x = 1, so a lower end of 0 takes in the x of the leading gap, though
    // its y counts for nothing.
    EXPECT_EQ(chart.xAxis->range(), QCPRange(0, 3));
    // Draws the trace with its gaps; nothing is compared, the replot only has to complete.
    settle();
}

TEST_F(ChartTraces, TheLegendShowsWhileThereIsMoreThanOneTrace) {
    auto first = std::make_unique<TLineSeries>(chart, Qt::red);
    first->setTitle(QStringLiteral("COM1"));
    EXPECT_FALSE(chart.legend->visible());
    auto second = std::make_unique<TLineSeries>(chart, Qt::blue, ValueAxisSide::Right);
    second->setTitle(QStringLiteral("COM3"));
    EXPECT_TRUE(chart.legend->visible());
    ASSERT_EQ(chart.graphCount(), 2);
    EXPECT_EQ(chart.graph(1)->name(), QStringLiteral("COM3"));

    // Destroying the series must undo all it brought: its graph, the legend and the right axis.
    second.reset();
    EXPECT_FALSE(chart.legend->visible());
    EXPECT_FALSE(chart.yAxis2->visible());
    EXPECT_EQ(chart.graphCount(), 1) << "a trace taken off leaves nothing drawn behind";
    first->AddXY(0, 1.0);
    first->AddXY(1, 3.0);
    expectHolds(chart.yAxis->range(), 1.0, 3.0);
}

TEST_F(ChartTraces, ZoomingThePowerAxesKeepsBothTracesInPlaceToEachOther) {
    TLineSeries left(chart, Qt::red);
    TLineSeries right(chart, Qt::blue, ValueAxisSide::Right);
    for (int x = 0; x < 10; ++x) {
        left.AddXY(x, x);
        right.AddXY(x, 100.0 + 10.0 * x);
    }
    settle();
    const QCPRange leftBefore = chart.yAxis->range();
    const QCPRange rightBefore = chart.yAxis2->range();
    const QPointF centre = chart.axisRect()->rect().center();
    QWheelEvent event(centre, chart.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &event);
    // Both spans shrink by the same 0.85 around the same pixel, so points that lined up on the two
    // scales still do.
    EXPECT_NEAR(chart.yAxis->range().size(), leftBefore.size() * 0.85, 1e-9);
    EXPECT_NEAR(chart.yAxis2->range().size(), rightBefore.size() * 0.85, 1e-9);
}

} // namespace
} // namespace chart_traces_test

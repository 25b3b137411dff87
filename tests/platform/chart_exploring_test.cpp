// SPDX-License-Identifier: MIT
// Exploring the chart with the mouse: zooming around the pointer, panning, the way back to all
// points, the view held while zoomed, and the nearest point's caption while hovering.
#include "chart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace chart_exploring_test {
namespace {

// Sends wheel and mouse events straight to a shown chart and checks the axis ranges, the follow
// state and the tooltip afterwards. The fixture gives each test 101 points, x running from 0 to
// 100 and y repeating 10 to 16, and keeps the fitted ranges for comparison. The event helpers
// replot and let Qt work off its queue before they return, so a check sees a settled chart. Pixel
// positions come from the current layout and ranges, so they have to be worked out after the last
// change of view.
constexpr int kPoints = 101;

// A tip is hidden a moment after it is told to go, as the operator sees it fade.
bool tipHides() {
    QElapsedTimer waited;
    waited.start();
    // qWait runs the event loop, without which the tip's own hide timer could not fire. The 2
    // second limit turns a tip that stays into a failed check rather than a hanging test.
    while (QToolTip::isVisible() && waited.elapsed() < 2000) {
        QTest::qWait(10);
    }
    return !QToolTip::isVisible();
}

class ChartExploring : public ::testing::Test {
protected:
    void SetUp() override {
        chart.resize(532, 318);
        // The caption carries the point's index, so the tip's text tells which point was picked.
        // Here x equals the index: "point 40" is the point at x = 40.
        series.PointText = [](int index) { return QStringLiteral("point %1").arg(index); };
        for (int x = 0; x < kPoints; ++x) {
            series.AddXY(x, 10.0 + (x % 7));
        }
        chart.show();
        settle();
        wholeX = chart.xAxis->range();
        wholeY = chart.yAxis->range();
    }

    // Lays the chart out again for the ranges as they are, as the queued replot would.
    void settle() {
        chart.replot();
        QApplication::processEvents();
    }

    QPointF plotCentre() const { return chart.axisRect()->rect().center(); }

    void wheel(QPointF at, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Only the angle delta carries the turn, in Qt's eighths of a degree: 120 is one notch of
        // 15 degrees. The pixel delta stays null.
        QWheelEvent event(at, chart.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chart, &event);
        settle();
    }

    // Following Qt, button is the one whose state changed and held is what is down after the
    // event: a move names no button, and a release no longer lists the one let go.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, chart.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&chart, &event);
        settle();
    }

    void drag(QPointF from, QPointF to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // The way is made in two moves, so a pan that adds up its steps must end at the same place
        // as one measured from the press.
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    void doubleClick(QPointF at) {
        // Qt sends a double click as press, release, double click, release, the third event
        // standing in for the second press. The first pair therefore passes through the chart's
        // ordinary press handling too.
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    void hover(QPointF at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }

    QPointF pixelOf(double x, double y) const {
        return {chart.xAxis->coordToPixel(x), chart.yAxis->coordToPixel(y)};
    }

    // Declared before the series, which is built on it: members are destroyed in reverse order, so
    // the series goes while the chart still exists.
    TChart chart{nullptr};
    TLineSeries series{chart, Qt::red};
    QCPRange wholeX;
    QCPRange wholeY;
};

TEST_F(ChartExploring, TheWheelZoomsOneAxisAroundThePointer) {
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        int angle;
        // New span over old: 0.85 for each notch in, so 0.7225 for two, and the inverse for a
        // notch out.
        double spanFactor;
        bool powerAxis;
    } cases[] = {
        {"one notch in on the time axis", Qt::NoModifier, 120, 0.85, false},
        {"two notches in on the time axis", Qt::NoModifier, 240, 0.85 * 0.85, false},
        {"one notch out on the time axis", Qt::NoModifier, -120, 1 / 0.85, false},
        {"Ctrl: one notch in on the power axis", Qt::ControlModifier, 120, 0.85, true},
        {"Ctrl: one notch out on the power axis", Qt::ControlModifier, -120, 1 / 0.85, true},
    };
    const QRect plot = chart.axisRect()->rect();
    // Off the plot's centre, so that zooming around the centre instead would show.
    const QPointF pointer(plot.left() + plot.width() / 4.0, plot.top() + plot.height() / 4.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the full view, or the zoom of the case before would carry over.
        chart.showAllPoints();
        settle();
        QCPAxis* zoomed = c.powerAxis ? chart.yAxis : chart.xAxis;
        QCPAxis* kept = c.powerAxis ? chart.xAxis : chart.yAxis;
        const double pointerPixel = c.powerAxis ? pointer.y() : pointer.x();
        const double underPointer = zoomed->pixelToCoord(pointerPixel);
        const QCPRange before = zoomed->range();
        const QCPRange keptBefore = kept->range();

        wheel(pointer, c.angle, c.modifiers);

        // With x from 0 to 100 and the pointer at about 25, one notch in gives about 3.75 to
        // 88.75: a span of 85 with 25 still a quarter of the way along. The tolerance scales with
        // the span.
        EXPECT_NEAR(zoomed->range().size(), before.size() * c.spanFactor, 1e-9 * before.size());
        EXPECT_NEAR(zoomed->pixelToCoord(pointerPixel), underPointer, 1e-9 * before.size())
            << "the value under the pointer stays under it";
        EXPECT_EQ(kept->range(), keptBefore);
        EXPECT_FALSE(chart.followsNewPoints());
    }
}

TEST_F(ChartExploring, TheWheelOutsideThePlotOrWithoutAVerticalTurnChangesNothing) {
    wheel(QPointF(chart.width() / 2.0, 2), 120); // over the title
    wheel(plotCentre(), 0);
    EXPECT_EQ(chart.xAxis->range(), wholeX);
    EXPECT_EQ(chart.yAxis->range(), wholeY);
    EXPECT_TRUE(chart.followsNewPoints());
}

TEST_F(ChartExploring, AHugeTurnOfTheWheelStopsWhereTheAxisCanStillBeRead) {
    // At 0.85 a notch, 150 notches would shrink the span of 100 to about 2.6e-9, already under the
    // floor of 1e-9 * 101 checked below, and 100000 notches out would overflow a double.
    for (const int angle : {120 * 150, 120 * 1000, -120 * 100000}) {
        SCOPED_TRACE(angle);
        chart.showAllPoints();
        settle();
        wheel(plotCentre(), angle);
        const QCPRange shown = chart.xAxis->range();
        EXPECT_TRUE(QCPRange::validRange(shown));
        EXPECT_GE(shown.size(), 1e-9 * kPoints);
        EXPECT_LE(shown.size(), 1e250);
    }
    // No reset comes before this, so it acts on what the huge outward turn left. One notch in gets
    // below the whole span of 100 only if that turn left less than 100 / 0.85, about 117.6.
    wheel(plotCentre(), 120);
    EXPECT_LT(chart.xAxis->range().size(), wholeX.size()) << "a notch in still zooms";
}

TEST_F(ChartExploring, DraggingPansBothAxesWithThePointUnderThePointerStayingUnderIt) {
    const QPointF from = plotCentre();
    const QPointF to = from + QPointF(-120, 40);
    const double xFrom = chart.xAxis->pixelToCoord(from.x());
    const double yFrom = chart.yAxis->pixelToCoord(from.y());

    drag(from, to);

    // The values read at the press are looked for at the release pixel. Pixel y grows downwards,
    // so dragging left and down moves both ranges towards higher values.
    EXPECT_NEAR(chart.xAxis->pixelToCoord(to.x()), xFrom, 1e-9);
    EXPECT_NEAR(chart.yAxis->pixelToCoord(to.y()), yFrom, 1e-9);
    EXPECT_NEAR(chart.xAxis->range().size(), wholeX.size(), 1e-9) << "panning keeps the zoom";
    EXPECT_FALSE(chart.followsNewPoints());

    // With the button up, moving the pointer only hovers.
    const QCPRange panned = chart.xAxis->range();
    hover(from);
    EXPECT_EQ(chart.xAxis->range(), panned);
}

TEST_F(ChartExploring, WhileZoomedNewPointsLeaveTheViewWhereItIs) {
    wheel(plotCentre(), 360);
    const QCPRange zoomedX = chart.xAxis->range();
    const QCPRange zoomedY = chart.yAxis->range();

    // Lies beyond both zoomed ranges, at x = 101 and y = 1000, so a refit of either axis would
    // show.
    series.AddXY(kPoints, 1000.0);
    settle();

    EXPECT_EQ(chart.xAxis->range(), zoomedX);
    EXPECT_EQ(chart.yAxis->range(), zoomedY);
    EXPECT_EQ(series.Count(), kPoints + 1);
}

TEST_F(ChartExploring, ADoubleClickShowsAllPointsAndFollowsNewOnesAgain) {
    // Both axes are moved off the fit, y by the Ctrl zoom and x by the drag, so the double click
    // has to restore the two of them.
    wheel(plotCentre(), 360, Qt::ControlModifier);
    drag(plotCentre(), plotCentre() + QPointF(50, 0));
    series.AddXY(kPoints, 30.0);

    doubleClick(plotCentre());

    EXPECT_TRUE(chart.followsNewPoints());
    // The x range fits the points exactly, while y is only checked to reach beyond 10 and 30, as
    // its fit leaves a margin.
    EXPECT_EQ(chart.xAxis->range(), QCPRange(0, kPoints)) << "all points, the new one too";
    EXPECT_LT(chart.yAxis->range().lower, 10.0);
    EXPECT_GT(chart.yAxis->range().upper, 30.0);

    series.AddXY(kPoints + 1, 40.0);
    // Read with no replot in between, so the refit has to happen within AddXY.
    EXPECT_EQ(chart.xAxis->range(), QCPRange(0, kPoints + 1));
    EXPECT_GT(chart.yAxis->range().upper, 40.0);
}

TEST_F(ChartExploring, ClearingTheSeriesFollowsTheNextRun) {
    wheel(plotCentre(), 360);
    series.Clear();
    EXPECT_TRUE(chart.followsNewPoints());
    series.AddXY(0, 5.0);
    series.AddXY(1, 6.0);
    EXPECT_EQ(chart.xAxis->range(), QCPRange(0, 1));
}

TEST_F(ChartExploring, HoveringCaptionsThePointNearestThePointerAndNothingOffThePlot) {
    const struct {
        const char* name;
        double zoomNotches;
        double x;
        double yOffsetPixels;
        QString caption;
    } cases[] = {
        {"on a point", 0, 40, 0, "point 40"},
        {"just short of the middle between two", 0, 40.4, 0, "point 40"},
        {"just past the middle", 0, 40.6, 0, "point 41"},
        {"far above the line", 0, 63, -80, "point 63"},
        {"zoomed in", 3, 50.2, 0, "point 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chart.showAllPoints();
        settle();
        // Zooms around x = 50, which keeps 50.2 in view. With zero notches the event has no turn
        // and leaves the view alone.
        wheel(pixelOf(50, wholeY.center()), int(c.zoomNotches * 120));
        // The height is that of the point at or left of x. For 40.6 that is point 40's height of
        // 15, yet point 41 at height 16 must be captioned: nearness counts along x, not as
        // distance on the screen.
        const QPointF at = pixelOf(c.x, 10.0 + (int(c.x) % 7)) + QPointF(0, c.yOffsetPixels);
        hover(at);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), c.caption);
    }

    hover(QPointF(chart.width() / 2.0, 2)); // over the title
    EXPECT_TRUE(tipHides());
}

TEST_F(ChartExploring, HoveringWherePointsAreOutOfViewCaptionsNothing) {
    // The points end at x = 100, so the plot's centre, now x = 550, has none in view although the
    // series is not empty.
    chart.xAxis->setRange(500, 600);
    settle();
    hover(plotCentre());
    EXPECT_TRUE(tipHides());

    series.Clear();
    chart.showAllPoints();
    settle();
    hover(plotCentre());
    EXPECT_TRUE(tipHides());
}

} // namespace
} // namespace chart_exploring_test

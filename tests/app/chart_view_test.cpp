// SPDX-License-Identifier: MIT
// The run's chart as the operator explores it: a recorded point told under the pointer, the view
// held while zoomed and given back by a double-click, and File > Save > Curve saving the view
// shown.
#include "run_form.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace chart_view_test {
namespace {

using std::chrono::milliseconds;

// How far the curve's red stands out from a pixel's green, compared pixel by pixel: the navy
// texts and the grey background have none.
int largestRednessDifference(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    int largest = 0;
    // The smaller of both sizes bounds the loops, so images of unequal size fail the check above
    // without reading pixels outside either one.
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QColor one = a.pixelColor(x, y);
            const QColor other = b.pixelColor(x, y);
            // A grey pixel scores 0 and a pure red one 255, so the result is the worst mismatch of
            // the curve at one pixel, not an average that a large background would dilute.
            largest = std::max(largest,
                               std::abs((one.red() - one.green()) - (other.red() - other.green())));
        }
    }
    return largest;
}

// Every test starts from a running run of six points, 250 ms apart, already drawn on a shown
// window. Mouse and wheel events are sent straight to the chart, so no real pointer is involved.
class ChartView : public RunForm {
protected:
    void SetUp() override {
        RunForm::SetUp();
        form->show();
        type(form->Edit2, "0"); // a point at every reading
        form->Start1->Click();
        for (const double power : {12.5, 13.25, 12.75, 14.0, 13.5, 12.0}) {
            readAfter(milliseconds(250), power);
        }
        ASSERT_EQ(pointsOnChart(), 6);
        settle();
    }

    TChart* chart() const { return form->Chart1; }

    // Redraws at once and then lets pending events run, so that ranges, pixels and tooltips read
    // afterwards belong to the latest state. The event helpers below end with it for the same
    // reason.
    void settle() const {
        chart()->replot();
        QApplication::processEvents();
    }

    QPointF plotCentre() const { return chart()->axisRect()->rect().center(); }

    // The horizontal axis counts points, not seconds, so the index itself is the x coordinate. The
    // result holds for the current view only and must be computed again after a zoom.
    QPointF pixelOfPoint(int index) const {
        return {chart()->xAxis->coordToPixel(index),
                chart()->yAxis->coordToPixel(form->Recorder.points().values()[index])};
    }

    // button is the one that changed and held those still down after the event: a left press
    // passes left for both, its release passes left and none, and a plain move passes none twice.
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) const {
        QMouseEvent event(type, at, chart()->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(chart(), &event);
        settle();
    }

    void zoomIn(Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        // Qt counts 120 for one notch of a common wheel, so 240 is two notches away from the user.
        // The pointer is at the middle of the plot, inside the axes.
        QWheelEvent event(plotCentre(), chart()->mapToGlobal(plotCentre()), QPoint(),
                          QPoint(0, 240), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart(), &event);
        settle();
    }

    // Sends the whole sequence Qt delivers for a double-click: the second press arrives as the
    // double-click event, and each press has its release. Without the last release the chart would
    // still believe the button is down.
    void doubleClick() const {
        send(QEvent::MouseButtonPress, plotCentre(), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, plotCentre(), Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, plotCentre(), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, plotCentre(), Qt::LeftButton, Qt::NoButton);
    }

    QString path(const QString& name) const { return out.filePath(name); }

    // The name is given without an extension and the form adds .bmp, so the file is read back
    // under the longer name. Returning the raw bytes lets tests compare two saves exactly.
    QByteArray saveCurve(const QString& name) {
        dialogs.saveAnswers.push_back(path(name));
        form->Curve1->Click();
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
        QFile file(path(name + ".bmp"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir out;
};

TEST_F(ChartView, HoveringARecordedPointTellsItsNumberTimesAndValueInTheUnit) {
    // The first point is at time zero, so point 3 is at 3 x 0.25 = 0.750 s and point 5 at 1.250 s.
    // Whole values are told without decimals: 14, not 14.0.
    const struct {
        int point;
        const char* caption; // %1: the point's clock time
    } cases[] = {
        {0, "Point 0\nTime 0.000 s\nClock %1\nPower 12.5 mW"},
        {3, "Point 3\nTime 0.750 s\nClock %1\nPower 14 mW"},
        {5, "Point 5\nTime 1.250 s\nClock %1\nPower 12 mW"},
    };
    for (const auto& c : cases) {
        send(QEvent::MouseMove, pixelOfPoint(c.point), Qt::NoButton, Qt::NoButton);
        EXPECT_TRUE(QToolTip::isVisible());
        const std::int64_t clockMs =
            form->Recorder.points().clockTimesMs()[static_cast<std::size_t>(c.point)];
        // Adding the offset to kWallStart, rather than building a date from the milliseconds,
        // keeps the time zone the fake clock was given.
        const QString clock =
            FakeClock::kWallStart.addMSecs(clockMs - FakeClock::kWallStart.toMSecsSinceEpoch())
                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // A fixed text checks the clock on its own, since the expected caption is computed from
        // the same recorded times as the tooltip.
        EXPECT_TRUE(clock.startsWith(QStringLiteral("2026-03-14 09:2"))) << clock.toStdString();
        EXPECT_EQ(QToolTip::text(), QString::fromLatin1(c.caption).arg(clock));
    }
}

TEST_F(ChartView, WhileZoomedARecordedPointLeavesTheViewAndADoubleClickShowsTheWholeRun) {
    zoomIn();
    zoomIn(Qt::ControlModifier);
    const QCPRange time = chart()->xAxis->range();
    const QCPRange power = chart()->yAxis->range();

    // 20 lies well above the earlier values of 12 to 14, so a view that still followed the run
    // would have to change its power range as well as its time range.
    readAfter(milliseconds(250), 20.0);
    settle();
    EXPECT_EQ(pointsOnChart(), 7);
    EXPECT_EQ(chart()->xAxis->range(), time);
    EXPECT_EQ(chart()->yAxis->range(), power);

    doubleClick();
    // Seven points are numbered 0 to 6. The power range must reach beyond both the new 20 and the
    // lowest 12, which shows that no part of the zoom is left.
    EXPECT_EQ(chart()->xAxis->range(), QCPRange(0, 6));
    EXPECT_GT(chart()->yAxis->range().upper, 20.0);
    EXPECT_LT(chart()->yAxis->range().lower, 12.0);

    readAfter(milliseconds(250), 25.0);
    EXPECT_EQ(chart()->xAxis->range(), QCPRange(0, 7)) << "new points are followed again";
    EXPECT_GT(chart()->yAxis->range().upper, 25.0);
}

TEST_F(ChartView, ANewRunIsShownWholeWhateverTheLastRunsZoom) {
    zoomIn();
    form->Stop1->Click();
    startOver();
    readAfter(milliseconds(250), 30.0);
    readAfter(milliseconds(250), 31.0);
    // Two points give the range 0 to 1; a zoom carried over from the six-point run would show
    // here.
    EXPECT_EQ(chart()->xAxis->range(), QCPRange(0, 1));
    EXPECT_GT(chart()->yAxis->range().upper, 31.0);
}

TEST_F(ChartView, SaveCurveSavesTheZoomedViewAsShownAndTheWholeRunAsBefore) {
    const QByteArray whole = saveCurve("whole");

    zoomIn();
    const QByteArray zoomed = saveCurve("zoomed");
    EXPECT_NE(zoomed, whole);
    const QImage saved = QImage::fromData(zoomed, "BMP");
    // Equal sizes also let one rectangle cut the same part out of both images below.
    EXPECT_EQ(saved.size(), chart()->size());
    // The plot as the window shows it, without the readouts and fields that lie on the chart.
    // The texts of the screen and of the bitmap may sit a pixel apart; the red curve may not.
    const QRect plot = chart()->axisRect()->outerRect();
    EXPECT_LE(largestRednessDifference(saved.copy(plot), chart()->grab(plot).toImage()), 8)
        << "the saved curve is the zoomed curve on the screen";

    doubleClick();
    // Equal bytes mean the double-click restored both ranges exactly; a view slightly off would
    // draw other pixels.
    EXPECT_EQ(saveCurve("whole again"), whole);
}

} // namespace
} // namespace chart_view_test

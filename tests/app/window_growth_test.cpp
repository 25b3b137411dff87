// SPDX-License-Identifier: MIT
// The measurement window enlarged or maximised: the chart takes the room, the readouts and the
// settings bar keep their heights at the bottom, the calibration panel keeps its place, and the
// designed size is the smallest.
#include "meter_form.h"

#include "colors.h"
#include "dominant_color.h"

#include <QApplication>
#include <QImage>

namespace window_growth_test {
namespace {

class WindowGrowth : public MeterForm {
protected:
    void SetUp() override {
        connect();
        form->Calibration1->Click();
        form->show();
        QApplication::processEvents();
        designedSize = form->size();
        designedChart = form->Chart1->geometry();
        designedBar = form->Panel1->geometry();
        // Room between the settings bar and the client area's bottom, as designed.
        belowBar = form->ClientArea()->height() - designedBar.bottom();
    }

    void resizeTo(QSize size) {
        form->resize(size);
        QApplication::processEvents();
    }

    // Checks the layout for the window's present size against the designed one.
    void expectGrownLayout() {
        const QSize growth = form->size() - designedSize;
        ASSERT_GT(growth.width(), 0);
        ASSERT_GT(growth.height(), 0);
        EXPECT_EQ(form->Chart1->geometry(),
                  designedChart.adjusted(0, 0, growth.width(), growth.height()));
        EXPECT_EQ(form->Panel1->geometry(),
                  QRect(designedBar.x(), form->Chart1->geometry().bottom() + 1,
                        designedBar.width() + growth.width(), designedBar.height()));
        EXPECT_EQ(form->ClientArea()->height() - form->Panel1->geometry().bottom(), belowBar)
            << "the settings bar stays at the bottom";
        EXPECT_EQ(form->Panel2->width(), 531 + growth.width()) << "its line runs across it";
        const struct {
            const char* name;
            QWidget* readout;
            int left;
            int width;
        } readouts[] = {
            {"max_power_text", form->max_power_text, 20, 116},
            {"min_power_text", form->min_power_text, 134, 107},
            {"aver_power_text", form->aver_power_text, 239, 129},
            {"rmsdev_text", form->rmsdev_text, 366, 150},
        };
        for (const auto& r : readouts) {
            EXPECT_EQ(r.readout->geometry(),
                      QRect(r.left, form->Chart1->height() - 29, r.width, 24))
                << r.name;
        }
        EXPECT_EQ(form->Panel5->geometry(), QRect(130, 8, 295, 235));
        EXPECT_EQ(form->Edit3->geometry(), QRect(16, 9, 109, 22));
        EXPECT_EQ(form->Edit1->geometry(), QRect(form->Chart1->width() - 95, 11, 54, 21))
            << "the reading stays at the title's right";
        // The plot takes the room, keeping the designed room for the title, the axes' labels and
        // the readouts.
        form->Chart1->replot();
        EXPECT_EQ(form->Chart1->plotLayout()->rect(),
                  QRect(0, 15, form->Chart1->width() - 26, form->Chart1->height() - 15 - 57));
    }

    QSize designedSize;
    QRect designedChart;
    QRect designedBar;
    int belowBar = 0;
};

TEST_F(WindowGrowth, TheDesignedSizeIsTheSmallest) {
    EXPECT_EQ(form->MinWidth(), 554);
    EXPECT_EQ(form->MinHeight(), 458);
    resizeTo(QSize(100, 100));
    EXPECT_EQ(form->size(), designedSize);
    EXPECT_EQ(form->Chart1->geometry(), QRect(1, 1, 532, 318));
    EXPECT_EQ(form->Panel1->geometry(), QRect(1, 319, 532, 76));
}

TEST_F(WindowGrowth, EnlargedTheChartTakesTheRoomAndTheBarsKeepTheirHeightsAtTheBottom) {
    resizeTo(designedSize + QSize(400, 250));
    expectGrownLayout();

    resizeTo(designedSize + QSize(100, 30));
    expectGrownLayout();

    resizeTo(designedSize);
    EXPECT_EQ(form->Chart1->geometry(), designedChart);
    EXPECT_EQ(form->Panel1->geometry(), designedBar);
}

TEST_F(WindowGrowth, MaximisedTheChartTakesTheScreen) {
    form->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(form->isMaximized());
    expectGrownLayout();
}

TEST_F(WindowGrowth, TheEnlargedWindowAsDrawnHasTheBarAcrossTheBottomAndTheReadoutsAboveIt) {
    resizeTo(designedSize + QSize(400, 250));
    const QImage shot = form->grab().toImage();
    const QPoint client = form->ClientArea()->mapTo(form.get(), QPoint(0, 0));
    const QRect bar = form->Panel1->geometry().translated(client);
    const QRect chart = form->Chart1->geometry().translated(client);

    // The bar's right end, where no control of it lies.
    EXPECT_EQ(dominantColor(shot.copy(QRect(bar.right() - 300, bar.top() + 2, 290, 20))),
              vcl::fromColorValue(4227327));
    EXPECT_EQ(
        dominantColor(shot.copy(form->min_power_text->geometry().translated(chart.topLeft()))),
        vcl::clYellow);
    // The calibration panel at its designed place on the chart.
    EXPECT_EQ(dominantColor(shot.copy(QRect(chart.topLeft() + QPoint(140, 140), QSize(10, 10)))),
              form->Panel5->palette().color(QPalette::Highlight));
    // The chart's own background all the way to its grown bottom right, under the readouts' row.
    EXPECT_NE(dominantColor(shot.copy(QRect(chart.right() - 60, chart.bottom() - 40, 40, 8))),
              vcl::fromColorValue(16711808))
        << "the window's own colour shows where the chart should be";
}

TEST_F(WindowGrowth, SaveCurveSavesTheChartAtTheSizeItIsShown) {
    resizeTo(designedSize + QSize(400, 250));
    const QTemporaryDir out;
    dialogs.saveAnswers.push_back(out.filePath("grown"));
    form->Curve1->Click();
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
    EXPECT_EQ(QImage(out.filePath("grown.bmp"), "BMP").size(), QSize(932, 568));
}

} // namespace
} // namespace window_growth_test

// SPDX-License-Identifier: MIT
// How the measurement window looks to the operator: white fields on the coloured panels, and the
// chart's plot clear of the readouts below it.
#include "meter_form.h"

#include "colors.h"
#include "dominant_color.h"

#include <QApplication>
#include <QImage>

namespace window_look_test {
namespace {

// Shows the connected window with its calibration panel open, so that the panel and its fields can
// be examined as drawn along with the rest.
class WindowLook : public MeterForm {
protected:
    void SetUp() override {
        connect();
        form->Calibration1->Click();
        form->show();
        // Lets pending layout and paint events run before a test reads geometry or pixels.
        QApplication::processEvents();
    }

    // The colour that covers most of the component as the window draws it.
    QColor dominantColor(const QWidget* component) const {
        // The leading :: reaches the function from dominant_color.h, which this member's name
        // hides. The area is grabbed from the whole form and not from the component alone, so
        // anything drawn over the component counts too.
        return ::dominantColor(
            form->grab(QRect(component->mapTo(form.get(), QPoint(0, 0)), component->size()))
                .toImage());
    }
};

TEST_F(WindowLook, FieldsAreWhiteWithTheirOwnTextOnlyPanelsAndReadoutsCarryColour) {
    // Read from the palette because the highlight colour depends on the desktop's theme and has no
    // fixed value.
    const QColor highlight = form->Panel5->palette().color(QPalette::Highlight);
    const struct {
        const char* name;
        const QWidget* component;
        QColor background;
        // Base for text fields, Window for panels and readouts; the text role checked below
        // follows from it.
        QPalette::ColorRole backgroundRole;
        QColor text;
    } cases[] = {
        {"Edit2", form->Edit2, vcl::clWhite, QPalette::Base, vcl::clBlack},
        {"Edit6", form->Edit6, vcl::clWhite, QPalette::Base, vcl::clBlack},
        {"ComboBox3", form->ComboBox3->lineEdit(), vcl::clWhite, QPalette::Base, vcl::clBlack},
        {"Edit7", form->Edit7, vcl::clWhite, QPalette::Base, vcl::clBlack},
        {"Edit8", form->Edit8, vcl::clWhite, QPalette::Base, vcl::clBlack},
        {"Edit4", form->Edit4, vcl::clWhite, QPalette::Base, vcl::clBlack},
        {"Edit5", form->Edit5, vcl::clWhite, QPalette::Base, vcl::clMaroon},
        {"Edit9", form->Edit9, vcl::clWhite, QPalette::Base, vcl::clMaroon},
        {"Edit1", form->Edit1, vcl::clWhite, QPalette::Base, vcl::clBlack},
        {"Edit3", form->Edit3, vcl::clYellow, QPalette::Base, vcl::clRed},
        {"max_power_text", form->max_power_text, vcl::clYellow, QPalette::Window, vcl::clBlue},
        {"Panel1", form->Panel1, vcl::fromColorValue(4227327), QPalette::Window, vcl::clBlack},
        {"Panel5", form->Panel5, highlight, QPalette::Window, vcl::clBlack},
    };
    // The palette tells which colour was set, the grab which one is seen; a style or an
    // overlapping widget could make them differ.
    for (const auto& c : cases) {
        EXPECT_EQ(c.component->palette().color(c.backgroundRole), c.background) << c.name;
        EXPECT_EQ(dominantColor(c.component), c.background) << c.name << " as drawn";
        const QPalette::ColorRole textRole =
            c.backgroundRole == QPalette::Base ? QPalette::Text : QPalette::WindowText;
        EXPECT_EQ(c.component->palette().color(textRole), c.text) << c.name;
    }
}

TEST_F(WindowLook, TheCalibrationPanelHasARaisedOnePixelBevel) {
    EXPECT_EQ(form->Panel5->frameShape(), QFrame::Panel);
    EXPECT_EQ(form->Panel5->frameShadow(), QFrame::Raised);
    EXPECT_EQ(form->Panel5->lineWidth(), 1);
    // The panel is 295 by 235 px; one pixel of bevel on every side leaves 293 by 233, starting at
    // (1, 1).
    EXPECT_EQ(form->Panel5->contentsRect(), QRect(1, 1, 293, 233));
}

TEST_F(WindowLook, ThePlotWithItsAxisLabelsAndTitlesEndsAboveTheReadouts) {
    // The plot's layout is computed during a replot, so its rectangles are only current after one.
    // The percentages are cut to whole pixels: 15.9 to 15, 26.6 to 26 and 57.24 to 57, which
    // leaves 506 by 246 px.
    form->Chart1->replot();
    // The margins are percentages of the chart: 5 % of 318 px above, 5 % of 532 px on the right,
    // 18 % of 318 px below.
    EXPECT_EQ(form->Chart1->plotLayout()->rect(), QRect(0, 15, 532 - 26, 318 - 15 - 57));
    // The outer rectangle takes in the axis labels and titles, which the inner one leaves out. The
    // layout's last row is 15 + 246 - 1 = 260, and the readouts must start below the plot's
    // bottom.
    const QRect plot = form->Chart1->axisRect()->outerRect();
    for (const QWidget* readout :
         {form->max_power_text, form->min_power_text, form->aver_power_text, form->rmsdev_text}) {
        EXPECT_LT(plot.bottom(), readout->y()) << "the bottom axis runs under the readouts";
    }
}

} // namespace
} // namespace window_look_test

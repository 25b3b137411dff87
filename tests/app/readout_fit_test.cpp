// SPDX-License-Identifier: MIT
// The readouts on the chart are wide enough for the longest texts they can show, in either unit.
#include "meter_form.h"

#include "readouts.h"

#include <QFontMetrics>

namespace readout_fit_test {
namespace {

class ReadoutFit : public MeterForm {};

TEST_F(ReadoutFit, LongestTextsFitTheirBoxes) {
    // The widest text of each range and decimal rule, in both units, for readings up to 9999 and
    // small negative ones (a minimum below -10 reads -9.999), including values that round up
    // into a wider text (9.9996 reads 10.000).
    QStringList maxTexts;
    QStringList minTexts;
    QStringList averTexts;
    QStringList rmsDevTexts;
    for (const PowerUnit unit : {PowerUnit::Milliwatt, PowerUnit::Watt}) {
        for (const double power : {9999.0, 99.996, 9.9996, -9.999}) {
            maxTexts << maxPowerText(power, unit);
            minTexts << minPowerText(power, unit);
        }
        for (const double power : {9999.0, 99.99996, 9.99996, -9.9999}) {
            averTexts << averPowerText(power, unit);
        }
        for (const double deviation : {0.0099999, 0.099999, 0.9999, 9.9999, 10.0}) {
            rmsDevTexts << rmsDevText(deviation, unit);
        }
    }
    const struct {
        TStaticText* readout;
        QStringList texts;
    } boxes[] = {
        {form->max_power_text, maxTexts},
        {form->min_power_text, minTexts},
        {form->aver_power_text, averTexts},
        {form->rmsdev_text, rmsDevTexts},
    };
    for (const auto& box : boxes) {
        const QFontMetrics metrics(box.readout->font());
        // A framed label keeps half an "x" free before its text.
        const int indent =
            box.readout->indent() >= 0 ? box.readout->indent() : metrics.horizontalAdvance('x') / 2;
        const int room = box.readout->contentsRect().width() - indent;
        for (const QString& text : box.texts) {
            EXPECT_LE(metrics.horizontalAdvance(text), room)
                << '"' << text.toStdString() << "\" in a box of " << box.readout->width()
                << " px at " << box.readout->font().pixelSize() << " px";
        }
    }
}

} // namespace
} // namespace readout_fit_test

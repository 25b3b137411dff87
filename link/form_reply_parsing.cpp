// SPDX-License-Identifier: MIT
// The meter's replies read into the form's state.
#include "form1.h"

#include "axis_title.h"
#include "conversions.h"
#include "meter_replies.h"

void TForm1::ParseStatusReply() {
    PowerInWatts = statusReplyUnit(LastReply);
    Chart1->yAxis->setLabel(powerAxisTitle(PowerInWatts));
    Chart1->replot(QCustomPlot::rpQueuedReplot);
}

void TForm1::ParsePowerReply() {
    if (const std::optional<double> reading = scanPowerReply(LastReply)) {
        Power = *reading;
    }
    // The operator reads this figure, so it follows the desktop's decimal separator.
    Edit1->setText(FloatToStr(Power));
}

void TForm1::ParseCalaReply() {
    Cala = parseCalaReply(LastReply, Cala);
}

void TForm1::ParseCalbReply() {
    Calb = parseCalbReply(LastReply);
}

void TForm1::ParseOffsetReply() {
    Offset = parseOffsetReply(LastReply);
}

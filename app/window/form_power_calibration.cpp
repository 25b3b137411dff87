// SPDX-License-Identifier: MIT
// The power calibration: PCal takes the reference power, the polling cycle reads the meter's
// parameters and the next reading, and the gain that matches them goes to the meter.
#include "form1.h"

#include "conversions.h"

namespace {

// What a reference power that is no number counts as: not positive, so PCal ignores it.
constexpr double kNoReferencePower = -100.0;

} // namespace

void TForm1::Button3Click(TObject* /*Sender*/) {
    RefPower = StrToFloatDef(Edit4->text(), kNoReferencePower);
    if (RefPower > 0.0) {
        Button3->setEnabled(false);
        benchMeter(0).calibrateGain(RefPower);
    }
}

void TForm1::gainCalibrated(const GainCalibratedEvent& result) {
    // Every program on the meter sees its new gain.
    Edit5->setText(QString::fromStdString(result.command));
}

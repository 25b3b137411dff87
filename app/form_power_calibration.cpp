// SPDX-License-Identifier: MIT
// The power calibration: PCal takes the reference power, the polling cycle reads the meter's
// parameters and the next reading, and the gain that matches them goes to the meter.
#include "form1.h"

#include "calibration_commands.h"
#include "conversions.h"

namespace {

// What a reference power that is no number counts as: not positive, so PCal ignores it.
constexpr double kNoReferencePower = -100.0;

} // namespace

void TForm1::Button3Click(TObject* /*Sender*/) {
    RefPower = StrToFloatDef(Edit4->text(), kNoReferencePower);
    if (RefPower > 0.0) {
        Session.startGainCalibration();
        Button3->setEnabled(false);
    }
}

void TForm1::SendNewCala(double reading) {
    const GainCalibration calibration = gainCalibrationFor(Session, RefPower, reading);
    Session.sendCommand(calibration.command);
    Edit5->setText(QString::fromStdString(calibration.command));
}

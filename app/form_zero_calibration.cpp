// SPDX-License-Identifier: MIT
// The zero calibration: Pzero has the session clear the meter's offsets and slow its cycle, and
// the next reading goes back to the meter, sign reversed, as its zero offset.
#include "form1.h"

#include "calibration_commands.h"

void TForm1::Button2Click(TObject* /*Sender*/) {
    Button2->setEnabled(false);
    Session.startZeroCalibration();
}

void TForm1::SendNewCalb(double zeroReading) {
    // The procedure is over either way: Pzero is free again.
    Button2->setEnabled(true);
    const std::string command = zeroCalibrationCommandFor(zeroReading, Session.unit());
    Session.sendCommand(command);
    Edit9->setText(QString::fromStdString(command));
}

// SPDX-License-Identifier: MIT
// The zero calibration: Pzero has the session clear the meter's offsets and slow its cycle, and
// the next reading goes back to the meter, sign reversed, as its zero offset.
#include "form1.h"

#include "calibration_error.h"
#include "conversions.h"
#include "meter_commands.h"

void TForm1::Button2Click(TObject* /*Sender*/) {
    Button2->setEnabled(false);
    Session.startZeroCalibration();
}

void TForm1::SendNewCalb(double zeroReading) {
    const std::optional<std::string> command = zeroCalibrationCommand(zeroReading, Session.unit());
    // The procedure is over either way: Pzero is free again.
    Button2->setEnabled(true);
    if (!command) {
        throw CalibrationError(QStringLiteral("The zero calibration could not be computed because "
                                              "the reading %1 is too large for a zero-offset "
                                              "command.")
                                   .arg(FloatToStr(zeroReading)));
    }
    Session.sendCommand(*command);
    Edit9->setText(QString::fromStdString(*command));
}

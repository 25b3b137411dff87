// SPDX-License-Identifier: MIT
// The zero calibration: Pzero has the session clear the meter's offsets and slow its cycle, and
// the next reading goes back to the meter, sign reversed, as its zero offset.
#include "form1.h"

void TForm1::Button2Click(TObject* /*Sender*/) {
    Button2->setEnabled(false);
    Session.calibrateZero();
}

void TForm1::zeroCalibrated(const ZeroCalibrated& result) {
    Edit9->setText(QString::fromStdString(result.command));
}

// The holder refuses what another program asks meanwhile; the window's own buttons say enough.
void TForm1::procedureStarted(MeterProcedure /*procedure*/, const std::string& /*startedBy*/) {}

// A procedure this window asked for is over, done or refused: its button is free again.
void TForm1::procedureEnded(MeterProcedure procedure, const std::string& askedBy) {
    if (askedBy != Session.requesterName()) {
        return;
    }
    if (procedure == MeterProcedure::ZeroCalibration) {
        Button2->setEnabled(true);
    } else if (procedure == MeterProcedure::GainCalibration) {
        Button3->setEnabled(true);
    } else if (procedure == MeterProcedure::ParameterStore) {
        m_storeAsked = false;
        Button5->setEnabled(true);
    }
}

// SPDX-License-Identifier: MIT
// The zero calibration: Pzero has the session clear the meter's offsets and slow its cycle, and
// the next reading goes back to the meter, sign reversed, as its zero offset.
#include "form1.h"

void TForm1::Button2Click(TObject* /*Sender*/) {
    Button2->setEnabled(false);
    benchMeter(0).calibrateZero();
}

void TForm1::zeroCalibrated(const ZeroCalibratedEvent& result) {
    Edit9->setText(QString::fromStdString(result.command));
}

// A procedure this window asked for is over, done or refused: its button is free again.
void TForm1::procedureEnded(const ProcedureEndedEvent& ended) {
    if (ended.askedBy != m_bench.requesterName()) {
        return;
    }
    const MeterProcedure procedure = ended.procedure;
    if (procedure == MeterProcedure::ZeroCalibration) {
        Button2->setEnabled(true);
    } else if (procedure == MeterProcedure::GainCalibration) {
        Button3->setEnabled(true);
    } else if (procedure == MeterProcedure::ParameterStore) {
        m_storeAsked = false;
        Button5->setEnabled(true);
    }
}

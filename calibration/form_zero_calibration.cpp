// SPDX-License-Identifier: MIT
// The zero calibration: Pzero clears the meter's offsets and slows the polling cycle, and the
// next reading goes back to the meter, sign reversed, as its zero offset.
#include "form1.h"

#include "calibration_error.h"
#include "conversions.h"
#include "meter_commands.h"
#include "polling_pace.h"

namespace {

// The zero reading is taken at one tick a second, giving the meter time to settle after its
// offsets were cleared.
constexpr int kZeroCalibrationTickMs = 1000;

} // namespace

void TForm1::Button2Click(TObject* /*Sender*/) {
    Button2->setEnabled(false);
    SendCommand(kDeleteOffsetCommand);
    SendCommand(kZeroOffsetResetCommand);
    // Restarting the timer starts its period afresh.
    Reading_Timer->setEnabled(false);
    ZeroState = ZeroCalibrationStage::AwaitPowerQuery;
    Reading_Timer->setInterval(kZeroCalibrationTickMs);
    Reading_Timer->setEnabled(true);
}

void TForm1::SendNewCalb() {
    ZeroState = ZeroCalibrationStage::Idle;
    const std::optional<std::string> command = zeroCalibrationCommand(Power, PowerInWatts);
    // The procedure is over either way: Pzero is free again and the cycle back at its pace.
    Button2->setEnabled(true);
    Reading_Timer->setInterval(int(kPollingInterval.count()));
    if (!command) {
        throw CalibrationError(QStringLiteral("The zero calibration could not be computed because "
                                              "the reading %1 is too large for a zero-offset "
                                              "command.")
                                   .arg(FloatToStr(Power)));
    }
    SendCommand(*command);
    Edit9->setText(QString::fromStdString(*command));
}

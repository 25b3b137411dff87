// SPDX-License-Identifier: MIT
// The commands that end the gain and zero calibrations.
#include "calibration_commands.h"

#include "calibration_error.h"
#include "conversions.h"
#include "meter_commands.h"

// Turns the outcome of a calibration into the command that ends it. The gain path joins the two
// powers with the cala, calb, offset and unit the session holds at that moment, so those must be
// read beforehand; the zero path needs only the reading and its unit.
GainCalibration gainCalibrationFor(const MeterSession& session, double referencePower,
                                   double reading) {
    return calibrateGain({.referencePower = referencePower,
                          .reading = reading,
                          .cala = session.cala(),
                          .calb = session.calb(),
                          .offset = session.offset(),
                          .unit = session.unit()});
}

std::string zeroCalibrationCommandFor(double zeroReading, PowerUnit unit) {
    const std::optional<std::string> command = zeroCalibrationCommand(zeroReading, unit);
    // No value means no command can carry the reading, so throwing leaves the caller without a
    // string to send.
    if (!command) {
        throw CalibrationError(QStringLiteral("The zero calibration could not be computed because "
                                              "the reading %1 is too large for a zero-offset "
                                              "command.")
                                   .arg(FloatToStr(zeroReading)));
    }
    return *command;
}

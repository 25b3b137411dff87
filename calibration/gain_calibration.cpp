// SPDX-License-Identifier: MIT
// The gain factor that makes the present reading equal a reference power, and its command.
#include "gain_calibration.h"

#include "calibration_error.h"
#include "meter_commands.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// One step of calb is 0.1 mW on a mW meter and 1 mW on a W meter.
double zeroOffsetPower(double calb, PowerUnit unit) {
    return unit == PowerUnit::Watt ? calb : 100.0 * calb;
}

// The reading and the parameters come from decimal texts, so a reading that equals the zero
// offset may leave a remainder in the last bits rather than an exact zero. Either is caught here,
// before the division could turn it into an infinite or NaN gain.
bool isRoundingRemainder(double remainder, double reading, double offset, double zeroOffset) {
    constexpr double kRelativeTolerance = 1e-12;
    return std::fabs(remainder) <=
           kRelativeTolerance * (std::fabs(reading) + std::fabs(offset) + std::fabs(zeroOffset));
}

} // namespace

GainCalibration calibrateGain(const GainCalibrationInput& input) {
    const double zeroOffset = zeroOffsetPower(input.calb, input.unit);
    const double readingSignal = (input.reading - input.offset) - zeroOffset;
    if (isRoundingRemainder(readingSignal, input.reading, input.offset, zeroOffset)) {
        throw CalibrationError(QStringLiteral("The gain calibration could not be computed because "
                                              "the reading equals the zero offset."));
    }
    const double gain =
        ((input.referencePower - input.offset) - zeroOffset) * input.cala / readingSignal;
    // A gain whose command integer rounds to 0 is as bad as a negative one: the meter would read 0
    // whatever the laser does.
    const std::optional<std::int32_t> scaled = roundedCommandInteger(gain * 1000.0);
    if (!scaled || *scaled <= 0) {
        throw CalibrationError(QStringLiteral(
            "The gain calibration could not be computed because the new gain factor would be "
            "zero, negative or too large for a gain command."));
    }
    return {gain, gainForm(*scaled)};
}

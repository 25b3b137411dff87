// SPDX-License-Identifier: MIT
#include "calibration_error.h"
#include "gain_calibration.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

namespace gain_calibration_test {
namespace {

// Checks calibrateGain through two tables, one of inputs with the gain and command text they must
// give, one of inputs it must refuse with a given message. An input lists reference, reading,
// present gain, calb, offset and unit by position, so swapping two numbers still compiles and
// tests something else.
constexpr PowerUnit W = PowerUnit::Watt;
constexpr PowerUnit mW = PowerUnit::Milliwatt;

const QString kReadingEqualsZeroOffset = QStringLiteral(
    "The gain calibration could not be computed because the reading equals the zero offset.");
const QString kGainNotUsable =
    QStringLiteral("The gain calibration could not be computed because the new gain factor "
                   "would be zero, negative or too large for a gain command.");

// Turns a throw into a comparable text. An input that is wrongly accepted gives a string equal to
// neither message, with the command in it, so the failure output shows what was computed.
QString refusal(const GainCalibrationInput& input) {
    try {
        const GainCalibration calibration = calibrateGain(input);
        return QStringLiteral("no refusal, but ") + QString::fromStdString(calibration.command);
    } catch (const CalibrationError& error) {
        return error.Message();
    }
}

// The expected gain is present gain × (reference − zero) / (reading − zero), where zero is offset
// + calb, with calb taken ×100 in mW. For the W row with offsets, zero is 0.15, hence 1.35 / 1.15.
TEST(GainCalibration, MakesTheReadingMatchTheReferenceInTheMetersUnit) {
    const struct {
        const char* what;
        GainCalibrationInput input;
        double gain;
        const char* command;
    } cases[] = {
        {"mW", {200.0, 190.0, 1.0, 0.0, 0.0, mW}, 200.0 / 190.0, "cala=1053%"},
        {"mW: calb 0.01 is 1 mW", {100.0, 99.0, 1.0, 0.01, 0.0, mW}, 99.0 / 98.0, "cala=1010%"},
        {"W: calb 0.05 is 0.05 W", {1.5, 1.3, 1.0, 0.05, 0.1, W}, 1.35 / 1.15, "cala=1174%"},
        {"W", {2.0, 1.6, 1.0, 0.0, 0.0, W}, 1.25, "cala=1250%"},
        {"the present gain scales the new one",
         {100.0, 80.0, 0.8, 0.0, 0.0, mW},
         1.0,
         "cala=1000%"},
        {"an offset counts like the zero offset",
         {50.0, 41.0, 1.0, 0.0, 1.0, mW},
         49.0 / 40.0,
         "cala=1225%"},
        {"a reading below the zero offset with the reference too",
         {-2.0, -1.0, 1.0, 0.0, 0.0, mW},
         2.0,
         "cala=2000%"},
        {"the smallest gain a command carries",
         {1.0, 1000.0, 1.0, 0.0, 0.0, mW},
         0.001,
         "cala=0001%"},
    };
    for (const auto& c : cases) {
        const GainCalibration calibration = calibrateGain(c.input);
        EXPECT_NEAR(calibration.gain, c.gain, 1e-12) << c.what;
        // The command carries the gain in thousandths, rounded and padded to four digits: 200 /
        // 190 = 1.0526 becomes 1053, and 0.001 becomes 0001.
        EXPECT_EQ(calibration.command, c.command) << c.what;
    }
}

TEST(GainCalibration, RefusesWhatNoGainCommandCouldCarry) {
    const struct {
        const char* what;
        GainCalibrationInput input;
        QString message;
    } cases[] = {
        {"mW reading 0 with no offsets", {200.0, 0.0, 1.0, 0.0, 0.0, mW}, kReadingEqualsZeroOffset},
        {"mW reading equal to calb × 100",
         {200.0, 1.0, 1.0, 0.01, 0.0, mW},
         kReadingEqualsZeroOffset},
        {"and the reference too: 0 / 0", {1.0, 1.0, 1.0, 0.01, 0.0, mW}, kReadingEqualsZeroOffset},
        {"W reading equal to offset + calb, in decimals",
         {1.5, 0.15, 1.0, 0.05, 0.1, W},
         kReadingEqualsZeroOffset},
        {"reference below the zero offset", {0.5, 99.0, 1.0, 0.01, 0.0, mW}, kGainNotUsable},
        {"reading below the zero offset", {100.0, -5.0, 1.0, 0.0, 0.0, mW}, kGainNotUsable},
        {"a reference equal to the zero offset: a gain of 0 would silence the meter",
         {1.0, 99.0, 1.0, 0.01, 0.0, mW},
         kGainNotUsable},
        {"a positive gain whose command would be cala=0000%",
         {0.05, 200.0, 1.0, 0.0, 0.0, mW},
         kGainNotUsable},
        {"a gain beyond 32 bits", {9999.0, 0.001, 9.99, 0.0, 0.0, mW}, kGainNotUsable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(c.input), c.message) << c.what;
    }
}

} // namespace
} // namespace gain_calibration_test

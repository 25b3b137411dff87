// SPDX-License-Identifier: MIT
// Known answers for the meter's numeric command texts and their refusals.
#include "meter_commands.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

namespace meter_commands_test {
namespace {

// Pins the exact text of the gain and zero-offset commands, from the bare integer forms up to the
// functions that scale a double, turn it into a 32-bit integer and format it. Whether a value is
// truncated or has a half added first differs between commands, and for zero calibration with the
// sign of the reading, so many inputs sit just beside a boundary. Values without a 32-bit integer
// give an empty optional instead of a text. The last tests go back from a command to the gain
// shown or the parameter reported.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr PowerUnit W = PowerUnit::Watt;
constexpr PowerUnit mW = PowerUnit::Milliwatt;

TEST(MeterCommandForms, PadLikePrintf) {
    EXPECT_EQ(gainForm(1000), "cala=1000%");
    EXPECT_EQ(gainForm(25), "cala=0025%");
    EXPECT_EQ(gainForm(0), "cala=0000%");
    EXPECT_EQ(gainForm(12345), "cala=12345%");
    // The minus sign counts towards the width of four, so -4 has only three digits after it.
    EXPECT_EQ(gainForm(-4), "cala=-004%");
    EXPECT_EQ(gainForm(std::numeric_limits<std::int32_t>::min()), "cala=-2147483648%");

    // Here the sign is passed apart from the magnitude, so four digits follow it and zero can
    // carry either sign.
    EXPECT_EQ(signedZeroOffsetForm('+', 0), "calb=+0000%");
    EXPECT_EQ(signedZeroOffsetForm('-', 3), "calb=-0003%");
    EXPECT_EQ(signedZeroOffsetForm('-', 10000), "calb=-10000%");

    // The width is five with the sign included: -12 gives -0012, while 0 has no sign and gives
    // five zeros.
    EXPECT_EQ(negativeZeroOffsetDisplayForm(-12), "calb=-0012%");
    EXPECT_EQ(negativeZeroOffsetDisplayForm(-123), "calb=-0123%");
    EXPECT_EQ(negativeZeroOffsetDisplayForm(-12345), "calb=-12345%");
    EXPECT_EQ(negativeZeroOffsetDisplayForm(0), "calb=00000%");
}

TEST(CommandInteger, TruncatesTowardZeroAndRoundsByAddingAHalf) {
    EXPECT_EQ(truncatedCommandInteger(3.7), 3);
    EXPECT_EQ(truncatedCommandInteger(-3.7), -3);
    EXPECT_EQ(truncatedCommandInteger(-0.9), 0);
    EXPECT_EQ(roundedCommandInteger(2.5), 3);
    EXPECT_EQ(roundedCommandInteger(2.4), 2);
    // Adding a half and truncating is not rounding for negative values, and is kept that way.
    EXPECT_EQ(roundedCommandInteger(-2.5), -2);
    // -2.7 + 0.5 is -2.2, which truncates to -2, where rounding to nearest would give -3.
    EXPECT_EQ(roundedCommandInteger(-2.7), -2);
    // The range applies to the truncated value, so a fraction beyond either 32-bit limit is still
    // accepted.
    EXPECT_EQ(truncatedCommandInteger(2147483647.9), 2147483647);
    EXPECT_EQ(truncatedCommandInteger(-2147483648.9), -2147483647 - 1);
}

TEST(CommandInteger, RefusesWhatHasNoSigned32BitInteger) {
    // The negative limit case is -2147483650 because -2147483649 plus a half would truncate to
    // -2147483648, which fits, and only the truncating function would refuse it.
    const double refused[] = {kNaN, kInf, -kInf, 2147483648.0, -2147483650.0, 1e300};
    for (double scaled : refused) {
        SCOPED_TRACE(scaled);
        EXPECT_EQ(truncatedCommandInteger(scaled), std::nullopt);
        EXPECT_EQ(roundedCommandInteger(scaled), std::nullopt);
    }
    // Adding the half gives 2147483648, one too many, although plain truncation would accept this
    // value.
    EXPECT_EQ(roundedCommandInteger(2147483647.5), std::nullopt);
}

struct ZeroCalibrationCase {
    double power;
    PowerUnit unit;
    const char* expected;
};

TEST(ZeroCalibrationCommand, OppositeSignTruncatedOrRounded) {
    // Milliwatts scale by 10 and watts by 1000. A reading of zero or more is truncated and sent
    // with a minus: 0.37 mW is 3.7, so 3. A negative one has a half added to its magnitude and is
    // sent with a plus: -0.37 mW is 3.7 + 0.5 = 4.2, so 4. Thus -0.04 mW still gives 0, and -0.05
    // mW is the first to give 1.
    const ZeroCalibrationCase cases[] = {
        {0.37, mW, "calb=-0003%"},  {-0.37, mW, "calb=+0004%"}, {1.25, mW, "calb=-0012%"},
        {-1.25, mW, "calb=+0013%"}, {0.0123, W, "calb=-0012%"}, {-0.0123, W, "calb=+0012%"},
        {0.0, mW, "calb=-0000%"},   {0.0, W, "calb=-0000%"},    {1000.0, mW, "calb=-10000%"},
        {-0.04, mW, "calb=+0000%"}, {-0.05, mW, "calb=+0001%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.power << ' ' << unitSymbol(c.unit));
        EXPECT_EQ(zeroCalibrationCommand(c.power, c.unit), c.expected);
    }
}

TEST(ZeroCalibrationCommand, RefusesReadingsWithNoCommandInteger) {
    EXPECT_EQ(zeroCalibrationCommand(kNaN, mW), std::nullopt);
    EXPECT_EQ(zeroCalibrationCommand(kInf, W), std::nullopt);
    EXPECT_EQ(zeroCalibrationCommand(-kInf, W), std::nullopt);
    EXPECT_EQ(zeroCalibrationCommand(214748364.8, mW), std::nullopt);
    EXPECT_EQ(zeroCalibrationCommand(-2147483.648, W), std::nullopt);
    // Scaled by 10 this is exactly the largest 32-bit integer; a tenth of a milliwatt more, as
    // above, is refused.
    EXPECT_EQ(zeroCalibrationCommand(214748364.7, mW), "calb=-2147483647%");
}

TEST(GainCommand, ScalesByAThousandRounded) {
    EXPECT_EQ(gainCommand(1.0), "cala=1000%");
    EXPECT_EQ(gainCommand(1.2346), "cala=1235%");
    // 0.0254 * 1000 + 0.5 is 25.9, which truncates to 25.
    EXPECT_EQ(gainCommand(0.0254), "cala=0025%");
    EXPECT_EQ(gainCommand(0.0), "cala=0000%");
    EXPECT_EQ(gainCommand(kNaN), std::nullopt);
    EXPECT_EQ(gainCommand(kInf), std::nullopt);
    EXPECT_EQ(gainCommand(2147483.648), std::nullopt);
}

TEST(ZeroOffsetDisplayCommand, SignedFormOrNegativeDisplayForm) {
    EXPECT_EQ(zeroOffsetDisplayCommand(0.0), "calb=+0000%");
    EXPECT_EQ(zeroOffsetDisplayCommand(0.0039), "calb=+0003%");
    EXPECT_EQ(zeroOffsetDisplayCommand(1.5), "calb=+1500%");
    EXPECT_EQ(zeroOffsetDisplayCommand(-0.012), "calb=-0012%");
    EXPECT_EQ(zeroOffsetDisplayCommand(-9.5), "calb=-9500%");
    // -0.5 truncates to 0 but still takes the form for negative values, so the text has five zeros
    // and no sign, unlike the +0000 that 0.0 gives.
    EXPECT_EQ(zeroOffsetDisplayCommand(-0.0005), "calb=00000%");
    EXPECT_EQ(zeroOffsetDisplayCommand(-0.0009999), "calb=00000%");
    EXPECT_EQ(zeroOffsetDisplayCommand(kNaN), std::nullopt);
    EXPECT_EQ(zeroOffsetDisplayCommand(-kInf), std::nullopt);
}

TEST(GainText, ShowsTheGainToTheThousandthItsCommandCarries) {
    // For -0.004 the sum is -4 + 0.5 = -3.5, truncated to -3, so the text shows -0.003 just as the
    // command would carry it.
    const std::pair<double, const char*> cases[] = {
        {40.0 / 41.0, "0.976"},
        {1.0, "1.000"},
        {1.2345, "1.235"},
        {0.0254, "0.025"},
        {12.3456, "12.346"},
        {493.6859, "493.686"},
        // The command's own rounding, half up by adding a half: "cala=-003%".
        {0.0, "0.000"},
        {-0.004, "-0.003"},
    };
    for (const auto& [gain, expected] : cases) {
        EXPECT_EQ(gainText(gain), expected) << gain;
    }
    EXPECT_EQ(gainText(kNaN), std::nullopt);
    EXPECT_EQ(gainText(2147483.648), std::nullopt);
}

TEST(ParameterSetBy, ComparesTheReportedParameterWithTheCommandInThousandths) {
    struct Case {
        double parameter;
        const char* command;
        bool held;
    };
    // A parameter a hair under 0.976 still matches 0976, so the comparison must not truncate. The
    // sign of a zero does not matter, but a missing percent sign, an unknown prefix, absent or
    // broken digits, or a parameter that is not finite never matches.
    const Case cases[] = {
        {0.976, "cala=0976%", true},    {0.9759999999999999, "cala=0976%", true},
        {1.036, "cala=493686%", false}, {1.0, "cala=1001%", false},
        {-0.003, "calb=-0003%", true},  {0.004, "calb=+0004%", true},
        {0.0, "calb=-0000%", true},     {0.0, "calb=+0000%", true},
        {0.003, "calb=-0003%", false},  {-9.999, "calb=-9999%", true},
        {0.976, "cala=0976", false},    {0.976, "calx=0976%", false},
        {0.976, "cala=%", false},       {0.976, "cala=09x6%", false},
        {kNaN, "cala=0976%", false},    {kInf, "cala=0976%", false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(parameterSetBy(each.parameter, each.command), each.held)
            << each.parameter << " " << each.command;
    }
}

} // namespace
} // namespace meter_commands_test

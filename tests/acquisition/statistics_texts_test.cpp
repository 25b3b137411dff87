// SPDX-License-Identifier: MIT
// The statistics window's texts: powers in the meter's unit, ratios and other percentages, drift
// and running time, "n/a" for a figure without meaning, and the decimal point whatever the locale.
#include "comma_locale.h"
#include "statistics_texts.h"

#include <gtest/gtest.h>

namespace statistics_texts_test {
namespace {

// Each formatter is given a figure or none and its exact string is compared, so these cases fix
// the number of digits as well as the unit. Powers keep six significant digits and percentages
// four, without trailing zeros: 12.3456789 becomes 12.3457, while 0.123456 becomes 0.1235.
TEST(StatisticsTexts, FiguresInTheirUnitsOrNotAvailable) {
    EXPECT_EQ(powerFigureText(12.3456789, PowerUnit::Milliwatt), "12.3457 mW");
    EXPECT_EQ(powerFigureText(0.2008, PowerUnit::Watt), "0.2008 W");
    EXPECT_EQ(powerFigureText(-0.0000125, PowerUnit::Watt), "-1.25e-05 W");
    EXPECT_EQ(powerFigureText(std::nullopt, PowerUnit::Watt), "n/a");
    EXPECT_EQ(percentFigureText(0.123456), "0.1235 %");
    EXPECT_EQ(percentFigureText(std::nullopt), "n/a");
    EXPECT_EQ(driftFigureText(-1.5), "-1.5 %/h");
    EXPECT_EQ(driftFigureText(std::nullopt), "n/a");
    // Lives until the end of the test, so only the expectation below it runs beside this object.
    CommaLocale comma;
    EXPECT_EQ(powerFigureText(1.5, PowerUnit::Milliwatt), "1.5 mW");
}

TEST(StatisticsTexts, AChannelsValuesInItsMetersUnitOrARatioInPercent) {
    EXPECT_EQ(channelFigureText(12.3456789, PowerUnit::Milliwatt), "12.3457 mW");
    EXPECT_EQ(channelFigureText(0.2008, PowerUnit::Watt), "0.2008 W");
    // No unit marks a ratio, while no value marks a missing figure; with neither, the text is
    // "n/a" without a percent sign.
    EXPECT_EQ(channelFigureText(49.87654, std::nullopt), "49.88 %");
    EXPECT_EQ(channelFigureText(std::nullopt, std::nullopt), "n/a");
    EXPECT_EQ(channelUnitSymbol(PowerUnit::Milliwatt), "mW");
    EXPECT_EQ(channelUnitSymbol(PowerUnit::Watt), "W");
    EXPECT_EQ(channelUnitSymbol(std::nullopt), "%");
}

// Fractions are cut, not rounded, and a negative time counts as zero. Hours do not roll over into
// days: 93784 s is 26 × 3600 + 3 × 60 + 4.
TEST(StatisticsTexts, RunningTimeInWholeSecondsWithTheLargerUnitsOnceThereAreAny) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "0 s"},
        {59.9, "59 s"},
        {60.0, "1 min 00 s"},
        {3599.0, "59 min 59 s"},
        {3600.0, "1 h 00 min 00 s"},
        {93784.0, "26 h 03 min 04 s"},
        {-1.0, "0 s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runningTimeText(c.seconds), c.text) << c.seconds;
    }
}

} // namespace
} // namespace statistics_texts_test

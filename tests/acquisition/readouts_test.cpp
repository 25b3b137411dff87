// SPDX-License-Identifier: MIT
// The live readouts' texts, named among several meters; the Max, Min, Aver and RmsDev texts:
// decimals by range, the negative minimum, the meter's unit.
#include "readouts.h"

#include "comma_locale.h"

#include <gtest/gtest.h>
#include <string>

namespace readouts_test {
namespace {

constexpr PowerUnit W = PowerUnit::Watt;
constexpr PowerUnit mW = PowerUnit::Milliwatt;

struct TextCase {
    double value;
    PowerUnit unit;
    std::string text;
};

// Below 10 there are three decimals, from 10 two and from 100 one. The count is chosen from the
// value before rounding, and a negative value such as -5.0 falls in the lowest range.
TEST(Readouts, MaxTextDecimalsFollowTheValue) {
    const TextCase cases[] = {
        {9.9996, W, " Max:10.000W "}, // below 10, so three decimals even when it rounds up
        {10.0, W, " Max:10.00W "},    {99.99, W, " Max:99.99W "}, {100.0, W, " Max:100.0W "},
        {500.0, mW, " Max:500.0mW "}, {1.5, mW, " Max:1.500mW "}, {-5.0, W, " Max:-5.000W "},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(maxPowerText(c.value, c.unit).toStdString(), c.text) << c.value;
    }
}

// The average carries one decimal more than the maximum in each range: four below 10, three from
// 10 and two from 100.
TEST(Readouts, AverTextDecimalsFollowTheValue) {
    const TextCase cases[] = {
        {0.1234, mW, " Aver:0.1234mW "}, {9.99994, W, " Aver:9.9999W "},
        {10.0, W, " Aver:10.000W "},     {100.0, mW, " Aver:100.00mW "},
        {-2.5, W, " Aver:-2.5000W "},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(averPowerText(c.value, c.unit).toStdString(), c.text) << c.value;
    }
}

TEST(Readouts, MinTextShowsOneMinusSignAndClampsBelowMinusTen) {
    struct Case {
        double minPower;
        PowerUnit unit;
        std::string text;
    };
    // A negative minimum drops the leading space, so the minus sign takes its place and the text
    // keeps its width. The clamp applies strictly below -10: -12.0 reads -9.999, while -10.0
    // itself is still written in full.
    const Case cases[] = {
        {-12.0, W, "Min:-9.999W "}, {-10.0, W, "Min:-10.000W "}, {-0.5, mW, "Min:-0.500mW "},
        {0.0, W, " Min:0.000W "},   {10.0, mW, " Min:10.00mW "}, {100.0, W, " Min:100.0W "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(minPowerText(c.minPower, c.unit).toStdString(), c.text) << c.minPower;
    }
}

TEST(Readouts, RmsDevUsesAThousandthUnitBelowOneTenth) {
    struct Case {
        double deviation;
        PowerUnit unit;
        std::string text;
    };
    // Below 0.1 the value is multiplied by 1000 and the unit steps down, W to mW and mW to µW:
    // 0.0099 W becomes 9.90 mW, and 0.01 W becomes 10.0 mW with one decimal less. From 0.1 the
    // meter's own unit stays, and at 10 the number gives way to the word over.
    const Case cases[] = {
        {0.0, W, " RmsDev:0.00mW "},  {0.0, mW, " RmsDev:0.00µW "},  {0.0099, W, " RmsDev:9.90mW "},
        {0.01, W, " RmsDev:10.0mW "}, {0.01, mW, " RmsDev:10.0µW "}, {0.05, mW, " RmsDev:50.0µW "},
        {0.1, W, " RmsDev:0.100W "},  {0.1, mW, " RmsDev:0.100mW "}, {1.0, W, " RmsDev:1.00W "},
        {1.0, mW, " RmsDev:1.00mW "}, {10.0, W, " RmsDev:over "},    {25.0, mW, " RmsDev:over "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rmsDevText(c.deviation, c.unit).toStdString(), c.text) << c.deviation;
    }
}

TEST(Readouts, AMeterAmongSeveralIsNamedAndTheOneMeterReadsAsItAlwaysDid) {
    // An empty port selects the single-meter form, with P= and no space before the unit. A given
    // port replaces P= with its name and puts a space before the unit.
    const struct {
        double power;
        PowerUnit unit;
        std::optional<QString> port;
        const char* text;
    } cases[] = {
        {0.1041, W, std::nullopt, " P=0.1041W"},
        {51.71, mW, std::nullopt, " P=51.71mW"},
        {0.1041, W, "COM3", " COM3 0.1041 W"},
        {-0.002, mW, "COM12", " COM12 -0.002 mW"},
        {201.09, mW, "/dev/ttyUSB0", " /dev/ttyUSB0 201.09 mW"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(meterReadoutText(c.power, c.unit, c.port).toStdString(), c.text);
    }
}

TEST(Readouts, RatioTextIsNamedAndGivesPercentAndDecibelsOrSaysItHasNoNumber) {
    // The input is a fraction, and both numbers are cut to four significant digits with trailing
    // zeros dropped. For 0.51077 that is 51.077 %, shown as 51.08, and -2.918 dB; for 2.0 the
    // 3.0103 dB shortens to 3.01. An empty fraction leaves the name in place, so the reader still
    // sees which ratio has no number.
    const struct {
        std::optional<double> fraction;
        const char* text;
    } cases[] = {
        {0.51077, " COM3/COM1 51.08 % -2.918 dB"},
        {0.9998006379585328, " COM3/COM1 99.98 % -0.0008659 dB"},
        {2.0, " COM3/COM1 200 % 3.01 dB"},
        // A numerator at or below its zero has no decibels.
        {0.0, " COM3/COM1 0 %"},
        {-0.001, " COM3/COM1 -0.1 %"},
        {std::nullopt, " COM3/COM1 n/a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ratioReadoutText(QStringLiteral("COM3/COM1"), c.fraction).toStdString(), c.text);
    }
}

// The escape pins the code point U+00B5. The Greek letter mu, U+03BC, looks the same but would
// fail this comparison.
TEST(Readouts, MicroSignIsOneCharacter) {
    EXPECT_EQ(rmsDevText(0.0, mW), QStringLiteral(" RmsDev:0.00\u00B5W "));
}

TEST(Readouts, TextsKeepTheDecimalPointInACommaLocale) {
    // The object lives until the end of the test, so all the texts below are made while it is in
    // force.
    CommaLocale comma;
    EXPECT_EQ(maxPowerText(1.5, W).toStdString(), " Max:1.500W ");
    EXPECT_EQ(minPowerText(-1.5, W).toStdString(), "Min:-1.500W ");
    EXPECT_EQ(averPowerText(1.5, W).toStdString(), " Aver:1.5000W ");
    EXPECT_EQ(rmsDevText(0.5, W).toStdString(), " RmsDev:0.500W ");
    EXPECT_EQ(meterReadoutText(1.5, W, "COM3").toStdString(), " COM3 1.5 W");
    EXPECT_EQ(ratioReadoutText("COM3/COM1", 0.5).toStdString(), " COM3/COM1 50 % -3.01 dB");
}

} // namespace
} // namespace readouts_test

// SPDX-License-Identifier: MIT
// Known answers for the five reply parsers, including short, malformed and out-of-range replies.
#include "comma_locale.h"
#include "meter_replies.h"
#include "power_unit_printer.h"

#include <gtest/gtest.h>
#include <string>

namespace meter_replies_test {
namespace {

// Checks what each parser makes of a reply, above all at the edges of length, range and number
// syntax. The status parser looks at one byte, the power scan takes a leading number or reports
// none, and the three calibration parsers read from a fixed position and fall back to a value when
// the reply is unusable. The comma-locale cases show that the point stays the decimal separator
// throughout.
constexpr PowerUnit W = PowerUnit::Watt;
constexpr PowerUnit mW = PowerUnit::Milliwatt;

TEST(StatusReply, UnitByTheFirstByteAsSigned) {
    // Bytes from 0x80 up count as negative when signed, so they fall below the digits and give
    // milliwatts. Only the first byte decides, so "5mW" is still watts.
    const struct {
        std::string reply;
        PowerUnit unit;
    } cases[] = {
        {"", mW},     {"0", mW},    {"1", mW},     {"6", mW},   {"6W", mW}, {" 5", mW}, {".", mW},
        {"\x01", mW}, {"\xB0", mW}, {"\xFFW", mW}, {"2", W},    {"5", W},   {"7", W},   {"9", W},
        {":", W},     {"A", W},     {"W", W},      {"\x7F", W}, {"5mW", W},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        EXPECT_EQ(statusReplyUnit(c.reply), c.unit);
    }
}

TEST(PowerReply, ScansTheLeadingNumberWithThePoint) {
    EXPECT_EQ(scanPowerReply(" 12.5"), 12.5);
    EXPECT_EQ(scanPowerReply("-3.5mW"), -3.5);
    EXPECT_EQ(scanPowerReply("1,5"), 1.0);
    EXPECT_EQ(scanPowerReply(""), std::nullopt);
    // Text before the number means no reading at all, not a reading of zero.
    EXPECT_EQ(scanPowerReply("pw=12.5"), std::nullopt);

    CommaLocale comma;
    EXPECT_EQ(scanPowerReply("12.5"), 12.5);
}

TEST(CalaReply, FiveCharactersFromTheSixthWithinZeroToTen) {
    // Differs from the 1.0 used for unusable numbers, so the table tells the two fallbacks apart:
    // a reply too short for five characters keeps the current gain, while "cala=1.00%" takes
    // "1.00%", which is not a number, and gives 1.0.
    const double current = 1.2345;
    const struct {
        std::string reply;
        double expected;
    } cases[] = {
        {"cala=1.000", 1.0},    {"cala=1.0000%", 1.0},  {"cala=0.000", 0.0}, {"cala=2.500xyz", 2.5},
        {"cala= 9.99", 9.99},   {"cala=9.999%", 9.999}, {"cala=10.00", 1.0}, {"cala=-0.01", 1.0},
        {"cala=abcde", 1.0},    {"cala=1.00%", 1.0},    {"cala=0.25%", 1.0}, {"cala=2,500", 1.0},
        {"cala=1.00", current}, {"", current},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(parseCalaReply(c.reply, current), c.expected);
    }
}

TEST(CalbReply, FromTheSixthCharacterStrictlyWithinTen) {
    // Everything after the prefix must be a number, so a trailing percent sign or line ending
    // gives 0. At least seven characters are needed: "calb=-1" is read, "calb=1" is not.
    const struct {
        std::string reply;
        double expected;
    } cases[] = {
        {"calb=-9.5", -9.5}, {"calb=0.0123", 0.0123}, {"calb=9.9999", 9.9999},
        {"calb=-10", 0.0},   {"calb=10", 0.0},        {"calb=-10.001", 0.0},
        {"calb=1.5%", 0.0},  {"calb=1.5\r", 0.0},     {"calb=1.5\n", 0.0},
        {"calb=abc", 0.0},   {"calb=-1", -1.0},       {"calb=1", 0.0},
        {"calb=", 0.0},      {"calb=-", 0.0},         {"", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        EXPECT_EQ(parseCalbReply(c.reply), c.expected);
    }
}

TEST(OffsetReply, FromTheEighthCharacterOfTwelveOrMore) {
    // "offset=1.25" has eleven characters and gives 0 for its length alone; "offset=1.25%" has
    // twelve but fails as a number.
    const struct {
        std::string reply;
        double expected;
    } cases[] = {
        {"offset=1.2345", 1.2345}, {"offset=-9.99", -9.99},
        {"offset=0.125", 0.125},   {"offset=1.25", 0.0},
        {"offset=10.00", 0.0},     {"offset=-10.0", 0.0},
        {"offset=1.25%", 0.0},     {"offset=1.25\r", 0.0},
        {"offset=abcde", 0.0},     {"", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        EXPECT_EQ(parseOffsetReply(c.reply), c.expected);
    }
}

TEST(CalibrationReplies, KeepThePointUnderACommaLocale) {
    CommaLocale comma;
    EXPECT_EQ(parseCalaReply("cala=1.0000", 5.0), 1.0);
    EXPECT_EQ(parseCalaReply("cala=2.5000", 5.0), 2.5);
    EXPECT_EQ(parseCalbReply("calb=1.0000"), 1.0);
    EXPECT_EQ(parseCalbReply("calb=-0.012"), -0.012);
    EXPECT_EQ(parseOffsetReply("offset=1.0000"), 1.0);
    // A comma is refused as a decimal separator even while the locale uses one.
    EXPECT_EQ(parseOffsetReply("offset=1,2500"), 0.0);
}

} // namespace
} // namespace meter_replies_test

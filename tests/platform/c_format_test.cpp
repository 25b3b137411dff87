// SPDX-License-Identifier: MIT
// printf and " %lf" keep the decimal point even when the C library speaks with a comma.
#include "c_format.h"
#include "comma_locale.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace c_format_test {
namespace {

// Each test runs with a comma locale held by the fixture, so a result with a point shows that
// cFormat and scanLeadingDouble do not follow the user's locale. Printing and scanning are checked
// separately, and one test makes sure that the locale is back in force after a call.
class CFormatUnderComma : public testing::Test {
protected:
    CommaLocale m_comma;
};

TEST_F(CFormatUnderComma, PrintsWithThePoint) {
    EXPECT_EQ(cFormat("%d    %lf \n", 3, 12.5), "3    12.500000 \n");
    EXPECT_EQ(cFormat("%.2f    %g \n", 0.25, 1e-7), "0.25    1e-07 \n");
    EXPECT_EQ(cFormat(" P=%gmW", 0.5), " P=0.5mW");
    EXPECT_EQ(cFormat("%s", ""), "");
}

TEST_F(CFormatUnderComma, PrintsTextsLongerThanAnyFixedBuffer) {
    // The result is 1003 characters long, so a cut at a buffer's end would show.
    const std::string longText(1000, 'x');
    EXPECT_EQ(cFormat("%s%.1f", longText.c_str(), 2.0), longText + "2.0");
}

TEST_F(CFormatUnderComma, LeavesTheThreadOnTheUserLocaleAfterwards) {
    cFormat("%f", 1.0);
    char buffer[16];
    // Plain snprintf follows the thread's locale: "1,5" proves both that the comma locale is
    // active and that cFormat put it back.
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1,5");
}

struct ScanCase {
    std::string text;
    double expected;
};

TEST_F(CFormatUnderComma, ScansTheLeadingNumberLikeTheFormattedScan) {
    // Scanning stops at the first character that cannot continue the number, so "1,5" gives 1.
    // Hexadecimal is read too, and "1e999" overflows to infinity instead of failing.
    const ScanCase cases[] = {
        {"12.5", 12.5},      {" 12.5", 12.5},     {"\t\r\n -3.25mW", -3.25},
        {"1,5", 1.0},        {"+2.5e3%", 2500.0}, {"1e-2x", 0.01},
        {"5.", 5.0},         {".5", 0.5},         {"0x10", 16.0},
        {"1e999", HUGE_VAL}, {"-inf", -HUGE_VAL}, {std::string{'7', '\0', '8'}, 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = scanLeadingDouble(c.text);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.expected);
    }
    // NaN is unequal even to itself, so it cannot join the table above.
    const auto nan = scanLeadingDouble("nan");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

TEST_F(CFormatUnderComma, FindsNoNumberWhereNoneStarts) {
    // A sign, point or exponent without digits is no number. The last text is built from
    // characters because a literal would end at its leading null.
    const std::string texts[] = {
        "", "   ", "mW 12", "%", ".", "-", "e5", ",5", std::string{'\0', '1', '2'}};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(scanLeadingDouble(text), std::nullopt);
    }
}

} // namespace
} // namespace c_format_test

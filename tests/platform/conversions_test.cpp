// SPDX-License-Identifier: MIT
// Known answers for the typed-field and display conversions, under "." and "," locales.
#include "c_format.h"
#include "comma_locale.h"
#include "conversions.h"
#include "exceptions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace conversions_test {
namespace {

// Runs tables of texts and values through the conversions in both directions: integers in Pascal
// syntax, floating-point numbers with a given separator, and numbers written with at most 15
// significant digits. A refused text shows either as the caller's default or as an EConvertError
// that quotes it. The separator is passed in explicitly except in the last test, which puts a
// comma locale in force and checks which functions follow it.
struct IntegerCase {
    const char* text;
    int expected;
};

TEST(StrToInt, ReadsDecimalAndHexadecimalInThePascalSyntax) {
    // Hexadecimal fills 32 bits and is then read as signed: $80000000 is the lowest int and
    // $FFFFFFFF is -1, which a leading minus turns into 1. Leading zeros use up no digits. The
    // lowest int is spelled -2147483647 - 1 because 2147483648 does not fit an int literal.
    const IntegerCase cases[] = {
        {"0", 0},
        {"3", 3},
        {"012", 12},
        {"   42", 42},
        {"+7", 7},
        {"-7", -7},
        {"  -30", -30},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$1F", 31},
        {"$ff", 255},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0XaB", 171},
        {"-$10", -16},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", -2147483647 - 1},
        {"$FFFFFFFF", -1},
        {"-$FFFFFFFF", 1},
        {"$000000001", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(QString::fromLatin1(c.text)), c.expected);
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.text), -100), c.expected);
    }
}

TEST(StrToInt, RefusesAnythingElseNamingTheTextExactly) {
    // Spaces may lead but not follow, and a tab is refused even in front. Decimal stops at the int
    // limits instead of wrapping, and $100000000 needs a 33rd bit. The last entry is a full-width
    // digit one, which must not pass for an ASCII digit.
    const char* const texts[] = {
        "",    " ",          "1.5",         "12a",        " 3 ",
        "3 ",  "--1",        "+-1",         "- 1",        "$",
        "0x",  "x",          "$G",          "0x-1",       "1e3",
        "\t3", "2147483648", "-2147483649", "$100000000", "99999999999999999999",
        "3\r", "COM",        "１",
    };
    for (const char* text : texts) {
        // Read as UTF-8 because the full-width digit lies outside Latin-1.
        const QString field = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        EXPECT_EQ(StrToIntDef(field, -100), -100);
        try {
            StrToInt(field);
            // ADD_FAILURE notes the miss and lets the loop go on to the other texts, where FAIL
            // would leave the test.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& error) {
            // The text is quoted as typed, its spaces included, not trimmed.
            EXPECT_EQ(error.Message(),
                      QStringLiteral("'%1' is not a valid integer value").arg(field));
        }
    }
}

TEST(StrToInt, MessageForAnEmptyNumberPartHasTwoQuotes) {
    try {
        // A null QString must read like an empty one.
        StrToInt(QString());
        FAIL() << "no exception";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("'' is not a valid integer value"));
    }
}

struct FloatCase {
    const char* text;
    char16_t separator;
    double expected;
};

// No accepted row below has this value, so getting it back always means the text was refused.
constexpr double kDefault = -100.0;

TEST(StrToFloatDef, AcceptsOnlyTheNumberSyntaxWithTheGivenSeparator) {
    // Unlike StrToInt this allows spaces after the number, though no line ends. A digit on one
    // side of the separator is enough: ".5" and "5." pass, "." does not. Underflow counts as read,
    // 1e-400 giving 0, while overflow such as 1e999 gives the default.
    const FloatCase cases[] = {
        {"1.5", u'.', 1.5},
        {"  -0.012", u'.', -0.012},
        {"+2.5  ", u'.', 2.5},
        {".5", u'.', 0.5},
        {"5.", u'.', 5.0},
        {"007", u'.', 7.0},
        {"1E3", u'.', 1000.0},
        {"1.5e-2", u'.', 0.015},
        {"2e+1", u'.', 20.0},
        {"1,5", u',', 1.5},
        {"-0,25E1", u',', -2.5},
        {"1e-400", u'.', 0.0},
        // failures give the default
        {"", u'.', kDefault},
        {"   ", u'.', kDefault},
        {".", u'.', kDefault},
        {"-", u'.', kDefault},
        {"1.5", u',', kDefault},
        {"1,5", u'.', kDefault},
        {"1.2.3", u'.', kDefault},
        {"abcde", u'.', kDefault},
        {"1.000%", u'.', kDefault},
        {"1.000\r", u'.', kDefault},
        {"1.000\n", u'.', kDefault},
        {"1 5", u'.', kDefault},
        {"1e", u'.', kDefault},
        {"1e+", u'.', kDefault},
        {"e5", u'.', kDefault},
        {"--1", u'.', kDefault},
        {"inf", u'.', kDefault},
        {"nan", u'.', kDefault},
        {"0x10", u'.', kDefault},
        {"1e999", u'.', kDefault},
        {"-1e999", u'.', kDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << '"' << c.text << "\" with '" << char(c.separator) << "'");
        EXPECT_EQ(StrToFloatDef(QString::fromLatin1(c.text), kDefault, QChar(c.separator)),
                  c.expected);
    }
}

struct FloatTextCase {
    double value;
    const char* expected;
};

TEST(FloatToStr, GeneralFormatWithFifteenSignificantDigits) {
    // The value is rounded to 15 digits first and the notation chosen from the result: 0.1 + 0.2
    // becomes "0.3", and 9999999999999999 becomes "1E16". Plain notation runs up to
    // 999999999999999 and down to 0.00001; 1e15 and 0.0000099 already take an exponent. Negative
    // zero loses its sign.
    const FloatTextCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {12.5, "12.5"},
        {-12.5, "-12.5"},
        {0.1, "0.1"},
        {100.0, "100"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {9999999999999999.0, "1E16"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {-2.5e20, "-2.5E20"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {-0.000012345, "-0.000012345"},
        {0.0000099999999999999999, "0.00001"},
        {0.0000099, "9.9E-6"},
        {0.0000015, "1.5E-6"},
        {1e-300, "1E-300"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStr(c.value, u'.'), QString::fromLatin1(c.expected));
    }
}

TEST(FloatToStr, UsesTheGivenSeparatorInBothNotations) {
    EXPECT_EQ(FloatToStr(-1.25, u','), QStringLiteral("-1,25"));
    EXPECT_EQ(FloatToStr(0.00005, u','), QStringLiteral("0,00005"));
    EXPECT_EQ(FloatToStr(1.5e-6, u','), QStringLiteral("1,5E-6"));
}

TEST(UserDecimalSeparator, FollowsTheCLibraryWhileMeterTextsStayWithThePoint) {
    // Named, so that it lives until the end of the test; a temporary would be gone before the
    // first check.
    CommaLocale comma;
    EXPECT_EQ(userDecimalSeparator(), QChar(u','));
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(StrToFloatDef(QStringLiteral("2,25"), kDefault), 2.25);
    // The separator in force replaces the point rather than joining it, so "2.25" is refused.
    EXPECT_EQ(StrToFloatDef(QStringLiteral("2.25"), kDefault), kDefault);
    // These two keep the point even under the comma locale, where plain printf and strtod would
    // follow the locale.
    EXPECT_EQ(cFormat("%f", 1.5), "1.500000");
    EXPECT_EQ(scanLeadingDouble("1.5"), 1.5);
}

} // namespace
} // namespace conversions_test

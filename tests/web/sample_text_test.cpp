// SPDX-License-Identifier: MIT
// A scrape's numbers: a power in watts with the digits the meter gave, whatever its unit, and any
// other value as the shortest text that reads back as it.
#include "sample_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace sample_text_test {
namespace {

std::string shortest(double value) {
    std::array<char, 40> text{};
    return {text.data(), std::to_chars(text.data(), text.data() + text.size(), value).ptr};
}

// The value's shortest digits in scientific form, the exponent lowered by three: "2.1851e-1".
std::string thousandthInScientific(double value) {
    std::array<char, 40> text{};
    const std::string written(text.data(), std::to_chars(text.data(), text.data() + text.size(),
                                                         value, std::chars_format::scientific)
                                               .ptr);
    const std::size_t e = written.find('e');
    return written.substr(0, e + 1) + std::to_string(std::stoi(written.substr(e + 1)) - 3);
}

TEST(SampleText, APowerInWattsHasTheMetersDigits) {
    const struct {
        double power;
        PowerUnit unit;
        const char* watts;
    } cases[] = {
        // Divided by 1000 in binary: 0.21850999999999998, 0.10200000000000001 and the like.
        {218.51, PowerUnit::Milliwatt, "0.21851"},
        {51.71, PowerUnit::Milliwatt, "0.05171"},
        // Shorter so, as std::to_chars writes it.
        {0.1, PowerUnit::Milliwatt, "1e-04"},
        {1.17, PowerUnit::Milliwatt, "0.00117"},
        {-0.35, PowerUnit::Milliwatt, "-0.00035"},
        {1999.99, PowerUnit::Milliwatt, "1.99999"},
        {200, PowerUnit::Milliwatt, "0.2"},
        {12000, PowerUnit::Milliwatt, "12"},
        {0.0012, PowerUnit::Milliwatt, "1.2e-06"},
        {1e25, PowerUnit::Milliwatt, "1e+22"},
        {0, PowerUnit::Milliwatt, "0"},
        {0.102, PowerUnit::Watt, "0.102"},
        {2.5, PowerUnit::Watt, "2.5"},
        {std::nan(""), PowerUnit::Milliwatt, "NaN"},
        {std::numeric_limits<double>::infinity(), PowerUnit::Milliwatt, "+Inf"},
        {-std::numeric_limits<double>::infinity(), PowerUnit::Watt, "-Inf"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(wattsSampleText(each.power, each.unit), each.watts) << each.power;
    }
}

// Unmoved, the text is std::to_chars's shortest; moved, it reads back as the value's own digits
// times the power of ten, which binary arithmetic can miss in the last bit.
TEST(SampleText, ReadsBackAsTheValueWithItsPointMoved) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 20000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        ASSERT_EQ(sampleText(value), shortest(value)) << value;
        const std::string moved = sampleText(value, -3);
        const std::string expected = thousandthInScientific(value);
        double read = 0;
        double wanted = 0;
        std::from_chars(moved.data(), moved.data() + moved.size(), read);
        std::from_chars(expected.data(), expected.data() + expected.size(), wanted);
        ASSERT_EQ(read, wanted) << shortest(value) << " moved is " << moved;
    }
}

} // namespace
} // namespace sample_text_test

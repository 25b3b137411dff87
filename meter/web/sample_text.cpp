// SPDX-License-Identifier: MIT
// Writing a sample from the value's shortest digits, its decimal point moved in the text rather
// than in binary, where a division by 1000 leaves rounding noise in the last digits.
#include "sample_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// The shortest digits of |value| and the power of ten of the first, as in 2.1851e+02.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal shortestDecimal(double magnitude) {
    std::array<char, 40> text{};
    const char* end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                    std::chars_format::scientific)
                          .ptr;
    const std::string_view written(text.data(), static_cast<std::size_t>(end - text.data()));
    const std::size_t e = written.find('e');
    Decimal decimal;
    for (const char c : written.substr(0, e)) {
        if (c != '.') {
            decimal.digits += c;
        }
    }
    const std::string_view exponent = written.substr(e + 1);
    const std::size_t sign = exponent.front() == '+' ? 1 : 0;
    std::from_chars(exponent.data() + sign, exponent.data() + exponent.size(), decimal.exponent);
    return decimal;
}

// Plain digits with the point where it falls: "0.21851", "1234.5", "200".
std::string fixedText(const Decimal& decimal) {
    const int count = static_cast<int>(decimal.digits.size());
    const int pointAfter = decimal.exponent + 1;
    if (pointAfter <= 0) {
        return "0." + std::string(static_cast<std::size_t>(-pointAfter), '0') + decimal.digits;
    }
    if (pointAfter >= count) {
        return decimal.digits + std::string(static_cast<std::size_t>(pointAfter - count), '0');
    }
    return decimal.digits.substr(0, static_cast<std::size_t>(pointAfter)) + '.' +
           decimal.digits.substr(static_cast<std::size_t>(pointAfter));
}

// As std::to_chars writes it: "2.1851e-01", "1e+22".
std::string scientificText(const Decimal& decimal) {
    std::string text = decimal.digits.substr(0, 1);
    if (decimal.digits.size() > 1) {
        text += '.' + decimal.digits.substr(1);
    }
    const int magnitude = std::abs(decimal.exponent);
    text += decimal.exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) {
        text += '0';
    }
    return text + std::to_string(magnitude);
}

} // namespace

std::string sampleText(double value, int powerOfTen) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "+Inf" : "-Inf";
    }
    if (value == 0) {
        return "0";
    }
    Decimal decimal = shortestDecimal(std::abs(value));
    decimal.exponent += powerOfTen;
    const std::string fixed = fixedText(decimal);
    const std::string scientific = scientificText(decimal);
    // The shorter form, the plain one when they are as long, as std::to_chars chooses.
    const std::string& shorter = scientific.size() < fixed.size() ? scientific : fixed;
    return value < 0 ? '-' + shorter : shorter;
}

std::string wattsSampleText(double power, PowerUnit unit) {
    constexpr int kMilliwattExponent = -3;
    return sampleText(power, unit == PowerUnit::Milliwatt ? kMilliwattExponent : 0);
}

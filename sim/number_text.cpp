// SPDX-License-Identifier: MIT
// Numbers as the meter writes and reads them: "." always, whatever the process locale says.
#include "number_text.h"

#include <array>
#include <charconv>

std::string fixedText(double value, int decimals) {
    std::array<char, 64> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    // Text longer than the 64-character buffer, such as that of 1e70, comes out as "0".
    if (error != std::errc{}) {
        return "0";
    }
    std::string text(buffer.data(), end);
    // "-0.00" loses its sign, while "-0.01" keeps it because of the 1.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

double roundedTo(double value, int decimals) {
    // Going through the text makes both roundings the same: 1.23456 with 4 decimals gives 1.2346,
    // which fixedText then prints unchanged.
    const std::string text = fixedText(value, decimals);
    double rounded = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

std::optional<long long> parseSignedInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars accepts a minus sign itself, so without this check "--5" would pass as 5.
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    long long magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Requiring the whole text to be used refuses "12x", which from_chars would otherwise read as
    // 12.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
}

// SPDX-License-Identifier: MIT
// The meter's command texts: the fixed queries and one-shot commands, and the numeric ones.
#include "meter_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// printf's "%0<width>d": the minus sign first, zeros between it and the digits.
std::string zeroPadded(std::int32_t value, int width) {
    // Widened to 64 bits before negation, because -2147483648 has no positive counterpart in 32
    // bits.
    const std::int64_t wide = value;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
    // A 64-bit magnitude has at most 20 digits, so the conversion always fits and its error code
    // needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const auto digitCount = static_cast<int>(end - digits);
    const int signCount = value < 0 ? 1 : 0;
    std::string text(value < 0 ? "-" : "");
    // A number already as wide as the field gets no zeros and is never cut: 12345 at width 4 stays
    // "12345". Without the clamp at 0, the negative count would become a huge size.
    text.append(static_cast<std::size_t>(std::max(0, width - signCount - digitCount)), '0');
    text.append(digits, end);
    return text;
}

// The signed integer of "cala=<n>%" or "calb=<sign><n>%".
std::optional<std::int64_t> parameterCommandInteger(std::string_view command) {
    // Passing both tests means at least six characters, so the size() - 6 below cannot wrap.
    if (!(command.starts_with("cala=") || command.starts_with("calb=")) ||
        !command.ends_with('%')) {
        return std::nullopt;
    }
    std::string_view digits = command.substr(5, command.size() - 6);
    // std::from_chars accepts a leading minus but not a plus, so the plus is dropped here.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must fill the whole field: "cala=12x%" stops at the x and is refused, as is a
    // value too large for 64 bits.
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::int32_t> truncatedCommandInteger(double scaled) {
    if (!std::isfinite(scaled)) {
        return std::nullopt;
    }
    const double whole = std::trunc(scaled);
    // Checked before the cast, which is undefined for a double outside the target's range. The
    // fraction is already gone, so 2147483647.9 still passes.
    if (whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(whole);
}

std::optional<std::int32_t> roundedCommandInteger(double scaled) {
    return truncatedCommandInteger(scaled + 0.5);
}

std::string gainForm(std::int32_t value) {
    return "cala=" + zeroPadded(value, 4) + "%";
}

// The value must not be negative, or its own minus would follow the sign character.
std::string signedZeroOffsetForm(char sign, std::int32_t value) {
    return std::string("calb=") + sign + zeroPadded(value, 4) + "%";
}

std::string negativeZeroOffsetDisplayForm(std::int32_t value) {
    return "calb=" + zeroPadded(value, 5) + "%";
}

std::optional<std::string> gainCommand(double gain) {
    const auto scaled = roundedCommandInteger(gain * 1000.0);
    if (!scaled) {
        return std::nullopt;
    }
    return gainForm(*scaled);
}

std::optional<std::string> gainText(double gain) {
    const auto thousandths = roundedCommandInteger(gain * 1000.0);
    if (!thousandths) {
        return std::nullopt;
    }
    // Both parts come from the integer the command carries. The sign is kept apart because -250
    // has a whole part of 0, yet must read "-0.250".
    const std::int64_t wide = *thousandths;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
    const std::string fraction = std::to_string(magnitude % 1000);
    // Built up in place: g++ 12 at -O3 takes a sign literal added to a string for an overflow.
    std::string text = wide < 0 ? "-" : "";
    text += std::to_string(magnitude / 1000);
    text += '.';
    // The remainder is below 1000, so it has one to three digits and the subtraction cannot wrap:
    // 25 gives ".025".
    text.append(3 - fraction.size(), '0');
    text += fraction;
    return text;
}

std::optional<std::string> zeroOffsetDisplayCommand(double calb) {
    const auto scaled = truncatedCommandInteger(calb * 1000.0);
    if (!scaled) {
        return std::nullopt;
    }
    // The sign is taken from calb, not from the truncated integer: -0.0004 truncates to 0 and
    // still takes the display form, "calb=00000%".
    return calb >= 0.0 ? signedZeroOffsetForm('+', *scaled)
                       : negativeZeroOffsetDisplayForm(*scaled);
}

std::optional<std::string> zeroCalibrationCommand(double power, PowerUnit unit) {
    const double scale = unit == PowerUnit::Watt ? 1000.0 : 10.0;
    // A negative reading is negated first, so the rounding works on a positive number: -12.36 mW
    // becomes 123.6, then 124, and gives "calb=+0124%", while 12.36 mW gives "calb=-0123%".
    const auto scaled = power >= 0.0 ? truncatedCommandInteger(power * scale)
                                     : roundedCommandInteger(-power * scale);
    if (!scaled) {
        return std::nullopt;
    }
    return signedZeroOffsetForm(power >= 0.0 ? '-' : '+', *scaled);
}

std::optional<double> parameterOf(std::string_view command) {
    const std::optional<std::int64_t> set = parameterCommandInteger(command);
    if (!set) {
        return std::nullopt;
    }
    return static_cast<double>(*set) / 1000.0;
}

bool parameterSetBy(double parameter, std::string_view command) {
    // The 1e15 bound keeps std::llround within its range.
    const std::optional<std::int64_t> set = parameterCommandInteger(command);
    // Both the reply and the command are decimal texts: their thousandths agree once rounded.
    return set && std::isfinite(parameter) && std::fabs(parameter * 1000.0) < 1e15 &&
           std::llround(parameter * 1000.0) == *set;
}

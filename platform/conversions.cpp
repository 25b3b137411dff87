// SPDX-License-Identifier: MIT
// The text/number conversions the form uses on typed fields and on what it shows the operator.
#include "conversions.h"

#include "c_format.h"
#include "exceptions.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// It serves both as the precision of the rounding and as the exponent from which scientific
// notation takes over.
constexpr int kSignificantDigits = 15;

// The value starts at base, so a character that matches no branch fails the final range test just
// as a digit too large would; letters count only in base 16.
std::optional<unsigned> digitValue(QChar c, unsigned base) {
    const char16_t u = c.unicode();
    unsigned value = base;
    if (u >= u'0' && u <= u'9') {
        value = u - u'0';
    } else if (base == 16 && u >= u'a' && u <= u'f') {
        value = u - u'a' + 10;
    } else if (base == 16 && u >= u'A' && u <= u'F') {
        value = u - u'A' + 10;
    }
    if (value >= base) {
        return std::nullopt;
    }
    return value;
}

// The classic Pascal runtime's integer syntax. Hexadecimal spans the full 32 bits and wraps into
// the signed range ("$FFFFFFFF" is -1); decimal must fit the signed range as written.
std::optional<int> parseInteger(QStringView text) {
    // Only leading blanks are skipped. A trailing one reaches the digit loop and refuses the text,
    // so "12 " is no integer.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The prefix comes after the sign, so "-$10" gives -16.
    unsigned base = 10;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A negative decimal may reach one further than a positive one: "-2147483648" passes,
    // "2147483648" does not.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    // A sign or prefix with no digit after it is refused, as is empty or blank text.
    if (i == text.size()) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const auto digit = digitValue(text[i], base);
        if (!digit) {
            return std::nullopt;
        }
        // Checking after every digit keeps the magnitude within 32 bits before the next
        // multiplication, so the 64-bit product cannot overflow however long the text is.
        magnitude = magnitude * base + *digit;
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    // Negating as unsigned is defined for every value, including 0x80000000, which signed negation
    // could not hold. A negated hexadecimal wraps too: "-$FFFFFFFF" gives 1.
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative) {
        bits = 0u - bits;
    }
    return static_cast<std::int32_t>(bits);
}

// Checks the float syntax and returns it rewritten with "." and without blanks or "+", ready for
// a C-locale conversion.
std::optional<std::string> cFloatText(QStringView text, QChar decimalSeparator) {
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < text.size() && text[i] == u' ') {
            ++i;
        }
    };
    // Only ASCII digits pass, so the casts to char below lose nothing.
    const auto isDigit = [&] { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
    std::string c;
    skipSpaces();
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') {
            c += '-';
        }
        ++i;
    }
    // Digits on either side of the separator count together, so "5." and ".5" pass but a lone
    // separator does not.
    int mantissaDigits = 0;
    for (; isDigit(); ++i, ++mantissaDigits) {
        c += char(text[i].unicode());
    }
    if (i < text.size() && text[i] == decimalSeparator) {
        c += '.';
        for (++i; isDigit(); ++i, ++mantissaDigits) {
            c += char(text[i].unicode());
        }
    }
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        c += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            c += char(text[i].unicode());
            ++i;
        }
        // "1e" must be refused here, because the later scan would read the leading 1 and ignore
        // the rest.
        if (!isDigit()) {
            return std::nullopt;
        }
        for (; isDigit(); ++i) {
            c += char(text[i].unicode());
        }
    }
    skipSpaces();
    // Whatever is left over refuses the whole text. With "," as the separator, "1.5" stops at the
    // point and ends here.
    if (i != text.size()) {
        return std::nullopt;
    }
    return c;
}

// The digits stand for d.ddd times ten to the exponent: "25" with -3 gives "0.0025", "12" with 3
// gives "1200", and "1234" with 1 gives "12.34".
QString fixedNotation(const std::string& digits, int exponent, QChar decimalSeparator) {
    const auto count = static_cast<int>(digits.size());
    QString text;
    if (exponent < 0) {
        text = QStringLiteral("0") + decimalSeparator + QString(-exponent - 1, u'0');
        text += QString::fromLatin1(digits);
        return text;
    }
    const int integerDigits = exponent + 1;
    if (count <= integerDigits) {
        return QString::fromLatin1(digits) + QString(integerDigits - count, u'0');
    }
    text = QString::fromLatin1(digits.data(), integerDigits);
    text += decimalSeparator;
    text += QString::fromLatin1(digits.data() + integerDigits, count - integerDigits);
    return text;
}

// The exponent has no plus sign and no padding: "15" with 20 gives "1.5E20".
QString scientificNotation(const std::string& digits, int exponent, QChar decimalSeparator) {
    QString text(QChar::fromLatin1(digits.front()));
    if (digits.size() > 1) {
        text += decimalSeparator;
        text += QString::fromLatin1(digits.data() + 1, static_cast<qsizetype>(digits.size() - 1));
    }
    return text + u'E' + QString::number(exponent);
}

} // namespace

int StrToInt(const QString& text) {
    const auto value = parseInteger(text);
    if (!value) {
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return *value;
}

// The default stands in for malformed and out-of-range text alike.
int StrToIntDef(const QString& text, int defaultValue) {
    return parseInteger(text).value_or(defaultValue);
}

double StrToFloatDef(const QString& text, double defaultValue, QChar decimalSeparator) {
    const auto cText = cFloatText(text, decimalSeparator);
    if (!cText) {
        return defaultValue;
    }
    const auto value = scanLeadingDouble(*cText);
    // Well-formed text can still be too large for a double: "1e999" scans as infinity and yields
    // the default.
    if (!value || !std::isfinite(*value)) {
        return defaultValue;
    }
    return *value;
}

double StrToFloatDef(const QString& text, double defaultValue) {
    return StrToFloatDef(text, defaultValue, userDecimalSeparator());
}

QString FloatToStr(double value, QChar decimalSeparator) {
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    if (value == 0.0) {
        return QStringLiteral("0");
    }
    // Rounding to 15 digits first lets a value such as 9.999999999999999e-6 count as 1e-5.
    char buffer[32];
    // The precision counts digits after the point, hence one less. The sign is left out here and
    // put back at the end, so the first digit is always at index 0 and the point at index 1.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, kSignificantDigits - 1);
    const std::string rounded(buffer, result.ptr);
    const auto ePosition = rounded.find('e');
    std::string digits = rounded.substr(0, 1) + rounded.substr(2, ePosition - 2);
    // The value is not zero, so its first digit is not either and at least one digit survives the
    // trimming.
    digits.erase(digits.find_last_not_of('0') + 1);
    const int exponent = std::stoi(rounded.substr(ePosition + 1));

    // 0.00001 and 100000000000000 are still written out, while 1e-6 becomes "1E-6" and 1e15
    // becomes "1E15".
    const bool fixed = exponent >= -5 && exponent < kSignificantDigits;
    const QString magnitude = fixed ? fixedNotation(digits, exponent, decimalSeparator)
                                    : scientificNotation(digits, exponent, decimalSeparator);
    return value < 0 ? u'-' + magnitude : magnitude;
}

QString FloatToStr(double value) {
    return FloatToStr(value, userDecimalSeparator());
}

// The locale is asked on each call, so a change of locale takes effect at once. Only the first
// character of its separator is used.
QChar userDecimalSeparator() {
    const QString separator = QString::fromLocal8Bit(std::localeconv()->decimal_point);
    return separator.isEmpty() ? QChar(u'.') : separator.front();
}

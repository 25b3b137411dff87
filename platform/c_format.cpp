// SPDX-License-Identifier: MIT
// printf and " %lf" for meter texts and files, always with "." whatever the user's locale says.
#include "c_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

// Switches the calling thread to the "C" locale for one scope, leaving the global one alone.
class CLocaleScope {
public:
    CLocaleScope() : m_previous(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous = locale_t{};
};

} // namespace

std::string cFormat(const char* format, ...) {
    CLocaleScope cNumbers;
    va_list args;
    va_start(args, format);
    va_list sizingArgs;
    va_copy(sizingArgs, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizingArgs);
    va_end(sizingArgs);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

std::optional<double> scanLeadingDouble(std::string_view text) {
    const std::string terminated(text.substr(0, text.find('\0')));
    const char* begin = terminated.c_str();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, cLocale());
    if (end == begin) {
        return std::nullopt;
    }
    return value;
}

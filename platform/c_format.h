// SPDX-License-Identifier: MIT
// printf and " %lf" for meter texts and files, always with "." whatever the user's locale says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// printf in the "C" locale: QApplication switches the C library to the user's LC_NUMERIC, and
// the meter and our data files must keep speaking with a decimal point.
std::string cFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What the " %lf" scan reads: white space skipped, then the longest floating number with "."
// (sign, digits, exponent, inf/nan, hex floats). Nothing when no number starts the text; a NUL
// byte ends the text.
std::optional<double> scanLeadingDouble(std::string_view text);

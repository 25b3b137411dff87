// SPDX-License-Identifier: MIT
// Numbers as the meter writes and reads them: "." always, whatever the process locale says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// value with a fixed count of decimals; a value that shows as zero never carries a minus sign.
std::string fixedText(double value, int decimals);

// value as fixedText shows it, so what the meter holds and what it answers agree.
double roundedTo(double value, int decimals);

// An optional "+" or "-" and at least one decimal digit, nothing else; nullopt for anything else
// or a value beyond long long.
std::optional<long long> parseSignedInteger(std::string_view text);

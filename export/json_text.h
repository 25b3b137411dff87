// SPDX-License-Identifier: MIT
// Text as a JSON string, for the lines the command line writes by hand.
#pragma once

#include <string>
#include <string_view>

// The text in quotes, its quotes, backslashes and control characters escaped; other bytes as they
// are, so UTF-8 stays UTF-8.
std::string jsonString(std::string_view text);

// SPDX-License-Identifier: MIT
#include "json_text.h"

#include <array>
#include <cstdio>

std::string jsonString(std::string_view text) {
    std::string quoted = "\"";
    for (const char character : text) {
        if (character == '"' || character == '\\') {
            quoted += '\\';
            quoted += character;
        } else if (static_cast<unsigned char>(character) < 0x20) {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\u%04x",
                          static_cast<unsigned>(character));
            quoted += escaped.data();
        } else {
            quoted += character;
        }
    }
    return quoted + '"';
}

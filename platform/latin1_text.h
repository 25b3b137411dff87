// SPDX-License-Identifier: MIT
// The meter's and the system's 8-bit texts as Qt strings: Latin-1 shows each byte as one
// character, whatever it holds.
#pragma once

#include <QString>
#include <string_view>

inline QString latin1Text(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

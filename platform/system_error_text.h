// SPDX-License-Identifier: MIT
// The system's own words for an errno value ("No space left on device"), for messages that say
// why a file could not be written.
#pragma once

#include <QString>
#include <system_error>

inline QString systemErrorText(int error) {
    return QString::fromStdString(std::error_code(error, std::generic_category()).message());
}

// SPDX-License-Identifier: MIT
// Every double, NaN and infinities included, through the command number forms: out-of-range
// values are refused, never cast, and every text built has its exact shape.
#include "meter_commands.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

void requireShape(const std::optional<std::string>& command, const char* prefix) {
    if (!command) {
        return;
    }
    const std::size_t prefixLength = std::strlen(prefix);
    if (command->compare(0, prefixLength, prefix) != 0 || command->back() != '%' ||
        command->find('%') != command->size() - 1 || command->size() > prefixLength + 12) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) {
        return 0;
    }
    double value;
    std::memcpy(&value, data, sizeof value);

    truncatedCommandInteger(value);
    roundedCommandInteger(value);
    requireShape(gainCommand(value), "cala=");
    requireShape(zeroOffsetDisplayCommand(value), "calb=");
    requireShape(zeroCalibrationCommand(value, PowerUnit::Milliwatt), "calb=");
    requireShape(zeroCalibrationCommand(value, PowerUnit::Watt), "calb=");
    return 0;
}

// SPDX-License-Identifier: MIT
// Any text typed into a whole-number field: the conversion with a default and the throwing one
// must agree, and neither may misbehave.
#include "conversions.h"
#include "exceptions.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const int withDefault = StrToIntDef(text, -100);
    try {
        if (StrToInt(text) != withDefault) {
            std::abort();
        }
    } catch (const EConvertError&) {
        if (withDefault != -100) {
            std::abort();
        }
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// Any bytes as a meter reply: the parsers must not crash, must not read past the reply, and must
// leave every value in its documented range.
#include "meter_replies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A reply is what one read gives, at most 13 bytes, cut at its first NUL. It sits in a buffer
    // of exactly its own length so that any read past it is caught.
    const std::size_t taken = std::min<std::size_t>(size, 13);
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, taken));
    const std::size_t length = nul ? std::size_t(nul - data) : taken;
    const auto reply = std::make_unique<char[]>(length);
    std::memcpy(reply.get(), data, length);
    const std::string_view text(reply.get(), length);

    statusReplyUnit(text);
    scanPowerReply(text);

    const double currentCala = 2.5;
    const double cala = parseCalaReply(text, currentCala);
    if (!(cala == currentCala || (cala >= 0.0 && cala < 10.0))) {
        std::abort();
    }
    const double calb = parseCalbReply(text);
    if (!(calb > -10.0 && calb < 10.0)) {
        std::abort();
    }
    const double offset = parseOffsetReply(text);
    if (!(offset > -10.0 && offset < 10.0)) {
        std::abort();
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// Any bytes as a line on the meter's socket, from a client or from a holder: a request is either
// taken, and then written again it reads back the same, or turned away with a reason; an event
// that is taken reads back to the same line once written again.
#include "meter_protocol.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView line(data, static_cast<qsizetype>(size));

    const ParsedRequest request = parseMeterRequest(line);
    check(request.request.has_value() == request.rejection.empty());
    if (request.request) {
        check(size <= kMaxRequestLineBytes);
        check(request.request->client.size() <= kMaxClientNameBytes);
        check(request.request->command.size() <= kMaxSentCommandBytes);
        const QByteArray again = encodeMeterRequest(*request.request);
        check(again.endsWith('\n') && again.count('\n') == 1);
        const ParsedRequest reread = parseMeterRequest(again.chopped(1));
        check(reread.request == request.request);
    }

    const ParsedEvent event = parseMeterEvent(line);
    check(!(event.event && event.ignorable));
    if (event.event) {
        // Compared as written, since a power of null reads as not a number.
        const QByteArray written = encodeMeterEvent(*event.event);
        check(written.endsWith('\n') && written.count('\n') == 1);
        const ParsedEvent reread = parseMeterEvent(written.chopped(1));
        check(reread.event.has_value() && encodeMeterEvent(*reread.event) == written);
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// Any bytes as what a client sent the web server: the head is read, waited for, or refused with a
// reason; a head that is read holds only what its bounds allow, and its query's parameters read
// back without the one taken out.
#include "http_request.h"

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
    const QByteArrayView received(data, static_cast<qsizetype>(size));
    const ParsedHttpHead head = parseHttpRequestHead(received);
    switch (head.status) {
    case HttpHeadStatus::Incomplete:
        check(size <= static_cast<std::size_t>(kMaxRequestHeadBytes) && head.problem.empty());
        check(!received.contains("\r\n\r\n"));
        break;
    case HttpHeadStatus::Malformed:
    case HttpHeadStatus::TooLarge:
        check(!head.problem.empty());
        break;
    case HttpHeadStatus::Complete: {
        const HttpRequest& request = head.request;
        check(head.problem.empty());
        check(request.headers.size() <= kMaxRequestHeaders);
        check(request.path.startsWith('/') && !request.method.isEmpty());
        for (const auto& [name, value] : request.headers) {
            check(!name.isEmpty() && name == name.toLower());
            check(!value.contains('\r') && !value.contains('\n'));
        }
        const QByteArray without = queryWithout(request.query, "token");
        check(!queryParameter(without, "token").has_value());
        break;
    }
    }
    return 0;
}

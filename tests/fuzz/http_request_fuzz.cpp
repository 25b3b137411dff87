// SPDX-License-Identifier: MIT
// Any bytes as what a client sent the web server: the head is read, waited for, or refused with a
// reason, alike whether the bytes come at once or in two parts; a head that is read holds only
// what its bounds allow, names its host where HTTP/1.1 asks for it, and its query's parameters
// read back without the one taken out.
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
    // The first byte chooses where a slow client's bytes would have been cut in two.
    const qsizetype cut = size == 0 ? 0 : static_cast<qsizetype>(data[0] % size);
    HttpHeadReader reader;
    ParsedHttpHead trickled = reader.read(received.first(cut));
    if (trickled.status == HttpHeadStatus::Incomplete) {
        trickled = reader.read(received);
    }
    check(trickled.status == head.status && trickled.problem == head.problem);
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
        check(request.header("host").has_value() || request.version == "HTTP/1.0");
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

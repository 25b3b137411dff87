// SPDX-License-Identifier: MIT
// Reading a request's head: what browsers, curl and Prometheus send is read; a head that is odd,
// too long or has too many headers is refused, at once where the fault has come, and one still
// coming is waited for, alike whether it comes whole or a byte at a time.
#include "http_request.h"

#include <gtest/gtest.h>

namespace http_request_test {
namespace {

// Builds a complete head with `count` header lines. Host is the first of them, so the loop starts
// at 1 and adds the other count - 1: a count of 3 gives Host, X-Field-1 and X-Field-2.
QByteArray headWithHeaders(int count) {
    QByteArray head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 1; i < count; ++i) {
        head += "X-Field-" + QByteArray::number(i) + ": " + QByteArray::number(i) + "\r\n";
    }
    // The blank line ends the head; without it the row at the header limit would be waited for
    // instead of Complete.
    return head + "\r\n";
}

TEST(HttpRequestHead, IsReadWaitedForOrRefused) {
    // Host is required of HTTP/1.1 but not of 1.0, and X-Host does not stand in for it. A bare
    // line feed is refused as soon as it comes, while a carriage return at the very end is waited
    // for, since its line feed may still follow. The "GET /" row with kMaxRequestHeadBytes more
    // bytes is over the limit before any line has ended, and must be refused even so.
    const struct {
        QByteArray received;
        HttpHeadStatus status;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n", HttpHeadStatus::Complete},
        {"HEAD /metrics HTTP/1.0\r\n\r\n", HttpHeadStatus::Complete},
        {"GET / HTTP/1.1\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\r\nX-Host: a\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\nbody after the head", HttpHeadStatus::Complete},
        {"GET / HTTP/1.1\r\nHost: a\r\n", HttpHeadStatus::Incomplete},
        {"", HttpHeadStatus::Incomplete},
        {"GET /", HttpHeadStatus::Incomplete},
        {"GET / HTTP/2\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET http://elsewhere/ HTTP/1.1\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1 extra\r\n\r\n", HttpHeadStatus::Malformed},
        {"G(T / HTTP/1.1\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET /a b HTTP/1.1\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\nHost: a\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\nHost: a\n\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\r\nHost: a\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\rHost: a", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\r\nHost: a\r\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\r", HttpHeadStatus::Incomplete},
        {"GET / HTTP/1.1\r\nHost : a\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\r\nNo colon\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", HttpHeadStatus::Malformed},
        {"GET / HTTP/1.1\r\nX: a\x01\r\n\r\n", HttpHeadStatus::Malformed},
        {headWithHeaders(static_cast<int>(kMaxRequestHeaders)), HttpHeadStatus::Complete},
        {headWithHeaders(static_cast<int>(kMaxRequestHeaders) + 1), HttpHeadStatus::TooLarge},
        {"GET /" + QByteArray(kMaxRequestHeadBytes, 'a'), HttpHeadStatus::TooLarge},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(kMaxRequestHeadBytes, 'a') + "\r\n\r\n",
         HttpHeadStatus::TooLarge},
    };
    for (const auto& each : cases) {
        const ParsedHttpHead parsed = parseHttpRequestHead(each.received);
        EXPECT_EQ(parsed.status, each.status) << each.received.left(80).toStdString();
        // Only a refusal carries a problem text; a head that is read or still awaited leaves it
        // empty.
        EXPECT_EQ(parsed.problem.empty(), each.status == HttpHeadStatus::Complete ||
                                              each.status == HttpHeadStatus::Incomplete)
            << parsed.problem;
        // A byte at a time, as a slow client sends it: the first answer that is not "wait" is
        // the one given for the whole.
        HttpHeadReader reader;
        // The empty row never enters the loop below, so its checks hold only if a default
        // ParsedHttpHead is Incomplete, with no problem and no headers.
        ParsedHttpHead trickled;
        // One reader serves the whole row, and each call passes everything received so far, not
        // just the new byte: "G", then "GE", then "GET".
        for (qsizetype size = 1; size <= each.received.size(); ++size) {
            trickled = reader.read(QByteArrayView(each.received).first(size));
            // Stopping here means the row with a body is answered at its blank line, before any of
            // the body is seen.
            if (trickled.status != HttpHeadStatus::Incomplete) {
                break;
            }
        }
        EXPECT_EQ(trickled.status, each.status) << each.received.left(80).toStdString();
        EXPECT_EQ(trickled.problem, parsed.problem);
        EXPECT_EQ(trickled.request.headers, parsed.request.headers);
    }
}

TEST(HttpRequestHead, GivesTheMethodPathQueryAndHeadersAsSent) {
    const ParsedHttpHead parsed =
        parseHttpRequestHead("GET /metrics?token=a%2Bb&x=1 HTTP/1.1\r\nHost: 127.0.0.1:9\r\n"
                             "Authorization:  Bearer abc \r\nCookie: a=1\r\nCookie: b=2\r\n\r\n");
    // An ASSERT, because the request's fields are worth checking only once the head is complete.
    ASSERT_EQ(parsed.status, HttpHeadStatus::Complete);
    const HttpRequest& request = parsed.request;
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.path, "/metrics");
    // The query stays percent-encoded here; decoding is left to queryParameter, which turns a%2Bb
    // into a+b.
    EXPECT_EQ(request.query, "token=a%2Bb&x=1");
    // Names are looked up in lower case although they were sent capitalised, and the spaces around
    // a value are dropped.
    EXPECT_EQ(request.header("host"), QByteArray("127.0.0.1:9"));
    EXPECT_EQ(request.header("authorization"), QByteArray("Bearer abc"));
    // Of a repeated header, the lookup gives the first; both Cookie lines are still kept, which
    // makes four headers with Host and Authorization.
    EXPECT_EQ(request.header("cookie"), QByteArray("a=1"));
    EXPECT_EQ(request.headers.size(), 4U);
    EXPECT_FALSE(request.header("origin").has_value());
}

TEST(HttpQuery, ParametersAreDecodedAndOneIsTakenOut) {
    EXPECT_EQ(queryParameter("token=a%2Bb&x=1", "token"), QByteArray("a+b"));
    // A parameter present without a value gives an empty array, which differs from the nullopt of
    // an absent one.
    EXPECT_EQ(queryParameter("x=1&token=", "token"), QByteArray());
    // Names match whole: neither "tokens" nor "xtoken" passes for "token".
    EXPECT_FALSE(queryParameter("tokens=1&xtoken=2", "token").has_value());
    EXPECT_FALSE(queryParameter("", "token").has_value());
    EXPECT_EQ(queryWithout("token=abc&x=1&y=2", "token"), "x=1&y=2");
    EXPECT_EQ(queryWithout("x=1&token=abc", "token"), "x=1");
    // Each occurrence goes, even one without "=", along with its separator, so no stray "&" is
    // left at either end.
    EXPECT_EQ(queryWithout("token=abc&token&tokens=1", "token"), "tokens=1");
    EXPECT_EQ(queryWithout("token=abc", "token"), "");
}

} // namespace
} // namespace http_request_test

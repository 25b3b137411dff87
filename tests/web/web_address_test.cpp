// SPDX-License-Identifier: MIT
// Where --http listens: this machine alone unless an address beyond it is typed, and a typed
// address is a numeric one, never a name whose meaning may change.
#include "qt_printers.h"
#include "web_address.h"

#include <gtest/gtest.h>

namespace web_address_test {
namespace {

// Checks the way of a listening address from typed text to the links shown for it. Text is parsed
// into an address and port or refused with nullopt, the address is judged to be loopback or not,
// and URLs are built from it. The last test passes in its own list of machine addresses, so the
// results do not depend on the network of the computer running it.
TEST(WebAddress, ReadsThePortAndTheAddressAsTyped) {
    const struct {
        const char* typed;
        std::optional<WebAddress> parsed;
    } cases[] = {
        {"8080", WebAddress{QHostAddress(QHostAddress::LocalHost), 8080}},
        {"0", WebAddress{QHostAddress(QHostAddress::LocalHost), 0}},
        {"127.0.0.1:65535", WebAddress{QHostAddress(QStringLiteral("127.0.0.1")), 65535}},
        {"0.0.0.0:80", WebAddress{QHostAddress(QStringLiteral("0.0.0.0")), 80}},
        {"192.168.1.20:9100", WebAddress{QHostAddress(QStringLiteral("192.168.1.20")), 9100}},
        {"[::1]:8080", WebAddress{QHostAddress(QStringLiteral("::1")), 8080}},
        {"[::]:8080", WebAddress{QHostAddress(QStringLiteral("::")), 8080}},
        {"65536", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {":8080", std::nullopt},
        {"localhost:8080", std::nullopt},
        {"1:8080", std::nullopt},
        {"::1:8080", std::nullopt},
        {"[127.0.0.1]:8080", std::nullopt},
        {"[::1]8080", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {"127.0.0.1:80x", std::nullopt},
        {"[fe80::1%eth0]:80", std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(parseWebAddress(each.typed), each.parsed) << each.typed;
    }
}

TEST(WebAddress, OnlyLoopbackStaysOnThisMachine) {
    EXPECT_TRUE(staysOnThisMachine(QHostAddress(QStringLiteral("127.0.0.1"))));
    EXPECT_TRUE(staysOnThisMachine(QHostAddress(QStringLiteral("127.3.2.1"))));
    EXPECT_TRUE(staysOnThisMachine(QHostAddress(QStringLiteral("::1"))));
    // The unspecified addresses name no machine, but a server bound to one listens on every
    // interface.
    EXPECT_FALSE(staysOnThisMachine(QHostAddress(QStringLiteral("0.0.0.0"))));
    EXPECT_FALSE(staysOnThisMachine(QHostAddress(QStringLiteral("::"))));
    EXPECT_FALSE(staysOnThisMachine(QHostAddress(QStringLiteral("192.168.1.20"))));
}

// Without brackets, ::1 with port 9 would read ::1:9, which is another address.
TEST(WebAddress, UrlBracketsAnIpv6Address) {
    EXPECT_EQ(webAddressUrl(QHostAddress(QStringLiteral("127.0.0.1")), 8080),
              QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(webAddressUrl(QHostAddress(QStringLiteral("::1")), 9),
              QStringLiteral("http://[::1]:9/"));
}

// Served on every address, a browser is given this machine's addresses of that family to open,
// loopback first; never 0.0.0.0, which is no address to go to.
TEST(WebAddress, NamesTheAddressesAPageOnEveryAddressIsReachedOn) {
    // Loopback stands after the LAN address here, so the expected order shows that it is moved to
    // the front. The link-local fe80::1 appears in none of the expected URLs.
    const QList<QHostAddress> machine{
        QHostAddress(QStringLiteral("192.168.1.20")), QHostAddress(QStringLiteral("fe80::1")),
        QHostAddress(QStringLiteral("127.0.0.1")),    QHostAddress(QStringLiteral("::1")),
        QHostAddress(QStringLiteral("2001:db8::20")),
    };
    const struct {
        const char* bound;
        QStringList urls;
        QString where;
    } cases[] = {
        {"127.0.0.1", {"http://127.0.0.1:8080/"}, "http://127.0.0.1:8080/"},
        {"192.168.1.20", {"http://192.168.1.20:8080/"}, "http://192.168.1.20:8080/"},
        {"0.0.0.0",
         {"http://127.0.0.1:8080/", "http://192.168.1.20:8080/"},
         "every address, port 8080: http://127.0.0.1:8080/ http://192.168.1.20:8080/"},
        {"::",
         {"http://[::1]:8080/", "http://[2001:db8::20]:8080/"},
         "every address, port 8080: http://[::1]:8080/ http://[2001:db8::20]:8080/"},
    };
    for (const auto& each : cases) {
        const QHostAddress bound{QString::fromLatin1(each.bound)};
        EXPECT_EQ(webPageUrls(bound, 8080, machine), each.urls) << each.bound;
        EXPECT_EQ(webPageWhere(bound, 8080, machine), each.where) << each.bound;
    }
    // With no addresses to name, the text ends after the port, without the colon that would
    // introduce them.
    EXPECT_EQ(webPageWhere(QHostAddress(QStringLiteral("0.0.0.0")), 9, {}),
              "every address, port 9");
}

} // namespace
} // namespace web_address_test

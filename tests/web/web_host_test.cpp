// SPDX-License-Identifier: MIT
// The names a request may give this server by when it has no token: this machine's own, and
// never one another site could have made resolve to it.
#include "web_host.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace web_host_test {
namespace {

TEST(WebHost, OnlyThisMachinesNamesAreIts) {
    const struct {
        QByteArray host;
        bool ours;
    } cases[] = {
        {"localhost", true},
        {"LocalHost:8080", true},
        {"localhost:", true},
        {"127.0.0.1", true},
        {"127.0.0.1:9100", true},
        {"127.1.2.3:80", true},
        {"[::1]", true},
        {"[::1]:8080", true},
        {"evil.example", false},
        {"evil.example:8080", false},
        {"localhost.evil.example:8080", false},
        {"evil.localhost:8080", false},
        {"192.168.1.20:8080", false},
        {"0.0.0.0:8080", false},
        {"[::]:8080", false},
        {"::1", false},
        {"[::1", false},
        {"[::1]x", false},
        {"[127.0.0.1]:8080", false},
        {"localhost:http", false},
        {"localhost:80:80", false},
        {"", false},
        {":8080", false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(namesThisMachine(each.host), each.ours) << each.host.toStdString();
    }
}

} // namespace
} // namespace web_host_test

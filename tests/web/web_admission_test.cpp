// SPDX-License-Identifier: MIT
// Room for a newcomer: taken while there is some, else made by the oldest connection still
// waiting for its request, never by one whose request has come; an address with as many waiting
// as it may keep makes room out of its own, unless it is this machine's.
#include "web_admission.h"

#include <gtest/gtest.h>

namespace web_admission_test {
namespace {

const QHostAddress kA(QStringLiteral("192.0.2.1"));
const QHostAddress kB(QStringLiteral("192.0.2.2"));
const QHostAddress kC(QStringLiteral("2001:db8::1"));
const QHostAddress kHere(QStringLiteral("127.0.0.1"));

constexpr ConnectionBounds kBounds{4, 2};

TEST(WebAdmission, ANewcomerTakesTheRoomLeftOrThatOfTheOldestRequestStillComing) {
    const struct {
        const char* name;
        std::vector<OpenConnection> open;
        QHostAddress peer;
        Admission admission;
    } cases[] = {
        {"room left", {{kA, false}, {kB, true}}, kC, {true, std::nullopt}},
        {"full: the oldest still coming gives way",
         {{kA, false}, {kB, true}, {kA, true}, {kC, false}},
         kC,
         {true, 1}},
        {"full of requests that have come",
         {{kA, false}, {kB, false}, {kA, false}, {kB, false}},
         kC,
         Admission{}},
        {"an address's requests that have come do not count against it",
         {{kA, false}, {kA, false}, {kA, true}},
         kA,
         {true, std::nullopt}},
        {"an address with as many waiting gives way to itself",
         {{kB, true}, {kA, true}, {kA, true}},
         kA,
         {true, 1}},
        {"full, and an address with as many waiting: its own gives way, not another's",
         {{kB, true}, {kA, true}, {kC, false}, {kA, true}},
         kA,
         {true, 1}},
        {"this machine's address is no one peer",
         {{kB, true}, {kHere, true}, {kHere, true}},
         kHere,
         {true, std::nullopt}},
        {"this machine's address, full: the oldest still coming gives way",
         {{kB, true}, {kHere, true}, {kHere, true}, {kHere, true}},
         kHere,
         {true, 0}},
    };
    for (const auto& each : cases) {
        const Admission admission = admitConnection(each.open, each.peer, kBounds);
        EXPECT_EQ(admission.admitted, each.admission.admitted) << each.name;
        EXPECT_EQ(admission.closeFirst, each.admission.closeFirst) << each.name;
    }
}

} // namespace
} // namespace web_admission_test

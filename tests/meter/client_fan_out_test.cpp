// SPDX-License-Identifier: MIT
// One message to many clients within a bound on what each leaves unread: a client with room gets
// it whole, one without gets none of it and is told to its owner once the others have it, and an
// owner that lets clients go while it is told leaves the rest as they were.
#include "client_fan_out.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace client_fan_out_test {
namespace {

// A client that takes nothing: what it is sent stays unread.
struct StuckClient {
    qint64 unread = 0;
    std::vector<QByteArray> got;
    ClientFanOut::Reach reach() {
        return {[this] { return unread; },
                [this](const QByteArray& message) {
                    got.push_back(message);
                    unread += message.size();
                }};
    }
};

TEST(ClientFanOut, AClientWithoutRoomGetsNoneOfTheMessageAndIsToldOnceTheOthersHaveIt) {
    const struct {
        qint64 unreadBefore;
        bool sent;
    } cases[] = {
        {0, true},
        {6, true}, // the message fills the bound exactly
        {7, false},
        {10, false},
    };
    for (const auto& each : cases) {
        std::vector<std::string> told;
        StuckClient first;
        StuckClient second;
        ClientFanOut* fanOut = nullptr;
        ClientFanOut::ClientId firstId = 0;
        ClientFanOut out(
            [&](ClientFanOut::ClientId id) {
                told.push_back(id == firstId ? "first" : "second");
                // By the time the owner is told, the client after it has the message.
                told.push_back("second has " + std::to_string(second.got.size()));
                fanOut->remove(id);
            },
            10);
        fanOut = &out;
        first.unread = each.unreadBefore;
        firstId = out.add(first.reach());
        out.add(second.reach());
        out.sendToAll("four");
        EXPECT_EQ(first.got.size(), each.sent ? 1U : 0U) << each.unreadBefore;
        EXPECT_EQ(second.got, std::vector<QByteArray>{"four"}) << each.unreadBefore;
        const std::vector<std::string> expected =
            each.sent ? std::vector<std::string>{}
                      : std::vector<std::string>{"first", "second has 1"};
        EXPECT_EQ(told, expected) << each.unreadBefore;
        EXPECT_EQ(out.size(), each.sent ? 2U : 1U);
    }
}

TEST(ClientFanOut, AClientLeftOverItsBoundIsToldOfOnceAndSentNothingMore) {
    int told = 0;
    StuckClient stuck;
    ClientFanOut out([&](ClientFanOut::ClientId) { ++told; }, 8);
    const ClientFanOut::ClientId id = out.add(stuck.reach());
    out.sendToAll("12345");
    out.sendToAll("12345");
    out.sendTo(id, "1");
    out.sendToAll("12345");
    EXPECT_EQ(stuck.got, std::vector<QByteArray>{"12345"});
    EXPECT_EQ(told, 1) << "an owner that has not let it go yet is not told again";
}

TEST(ClientFanOut, AnOwnerThatLetsEveryClientGoWhileToldLeavesNothingBehind) {
    StuckClient a;
    StuckClient b;
    StuckClient roomy;
    ClientFanOut* fanOut = nullptr;
    std::vector<ClientFanOut::ClientId> ids;
    ClientFanOut out(
        [&](ClientFanOut::ClientId) {
            // Letting one go ends every connection, as a server closing does.
            for (const ClientFanOut::ClientId id : ids) {
                fanOut->remove(id);
            }
        },
        4);
    fanOut = &out;
    a.unread = 4;
    b.unread = 4;
    ids = {out.add(a.reach()), out.add(b.reach()), out.add(roomy.reach())};
    out.sendToAll("1");
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(roomy.got, std::vector<QByteArray>{"1"});
    out.sendToAll("2");
    EXPECT_EQ(roomy.got, std::vector<QByteArray>{"1"});
}

TEST(ClientFanOut, SaysWhyAClientOverItsBoundIsLetGo) {
    EXPECT_EQ(ClientFanOut([](ClientFanOut::ClientId) {}).overflowReason(),
              "left more than 1048576 bytes unread");
}

} // namespace
} // namespace client_fan_out_test

// SPDX-License-Identifier: MIT
// What a faulty meter puts on the line in place of a good answer.
#include "fault_replies.h"

namespace {
constexpr std::string_view kGarbage = "#?x!";
constexpr std::size_t kOverLongSize = 20;
constexpr char kOverLongFill = '~';
constexpr std::size_t kNulPosition = 3;
constexpr std::string_view kOutOfWindowPower = "12345.6";
} // namespace

std::optional<std::string> faultyReply(SimFault fault, std::string_view command,
                                       std::string reply) {
    switch (fault) {
    case SimFault::Silent:
        return std::nullopt;
    case SimFault::Garbage:
        return std::string(kGarbage);
    case SimFault::OverLong:
        // The padding stops at 20 characters: "SAVED" gains 15 fill characters, while an answer
        // that is already that long goes out unchanged.
        if (reply.size() < kOverLongSize) {
            reply.append(kOverLongSize - reply.size(), kOverLongFill);
        }
        return reply;
    case SimFault::NulBytes:
        // The NUL replaces the fourth character and keeps the length, so "SAVED" becomes S, A, V,
        // NUL, D. An answer of three characters or fewer has no fourth one and grows by a NUL
        // instead: "0" becomes two bytes.
        if (reply.size() > kNulPosition) {
            reply[kNulPosition] = '\0';
        } else {
            reply.push_back('\0');
        }
        return reply;
    case SimFault::OutOfWindow:
        if (command == "?pw%") {
            return std::string(kOutOfWindowPower);
        }
        return reply;
    case SimFault::None:
    case SimFault::Late:
    case SimFault::HangUp:
        break;
    }
    return reply;
}

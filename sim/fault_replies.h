// SPDX-License-Identifier: MIT
// What a faulty meter puts on the line in place of a good answer.
#pragma once

#include "sim_options.h"

#include <optional>
#include <string>
#include <string_view>

// The bytes sent for the answer reply to command under fault; nullopt when nothing is sent.
// Late and HangUp change when and whether the line works, not the bytes, so they pass the answer.
std::optional<std::string> faultyReply(SimFault fault, std::string_view command, std::string reply);

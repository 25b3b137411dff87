// SPDX-License-Identifier: MIT
// The command line's subcommands: whether the program was started with one, and running it
// without a window.
#pragma once

#include <optional>

// The exit code when argv names a subcommand and it has run; nothing when it names none.
std::optional<int> runSubcommand(int argc, char** argv);

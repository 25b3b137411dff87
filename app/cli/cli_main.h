// SPDX-License-Identifier: MIT
// The command line's subcommands: whether the program was started with one, and running it
// without a window.
#pragma once

#include <optional>

// The exit code when argv's first word names a subcommand and it has run, or names none (a usage
// error); nothing when there is no first word or it is an option, and the window is to start.
std::optional<int> runSubcommand(int argc, char** argv);

// SPDX-License-Identifier: MIT
// What the program answers before any window exists: its help, its version, and the refusal to
// start without a display (Qt would abort there instead of saying why).
#pragma once

#include <optional>

// The exit code when the program has answered and must end now; nothing when the window may start.
std::optional<int> answerCommandLine(int argc, char** argv);

// SPDX-License-Identifier: MIT
// Which two of the ports given a ratio divides, read from what was typed after --ratio.
#pragma once

#include "power_ratio.h"

#include <string>
#include <vector>

// NUM/DEN, each side a port named as with --port ("COM3", "com3", "/dev/ttyUSB1") or its place
// among the --port options ("2"). A device path has slashes of its own, so the split is the one
// at which both sides name ports given: "/dev/pts/0//dev/pts/2" reads as /dev/pts/0 over
// /dev/pts/2. The choice names the ports as they were given. Throws CliExit (usage) with what
// was wrong.
RatioChoice ratioOfGivenPorts(const std::string& text, const std::vector<std::string>& ports);

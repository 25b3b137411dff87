// SPDX-License-Identifier: MIT
// The command line of laserpower-meter-sim.
#pragma once

#include "sim_options.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct SimArguments {
    std::filesystem::path portsDir;
    int comNumber = 1;
    SimOptions options;
    SimFault fault = SimFault::None;
    bool helpRequested = false;
};

class SimArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// arguments without the program name; throws SimArgumentError with a message for the user.
SimArguments parseSimArguments(const std::vector<std::string>& arguments);

std::string simUsage(std::string_view programName);

// SPDX-License-Identifier: MIT
// laserpower-meter-sim: a simulated meter on a pseudo-terminal, linked where laserpower looks for
// its ports.
#include "meter_simulator.h"
#include "sim_arguments.h"

#include <algorithm>
#include <csignal>
#include <exception>
#include <iostream>
#include <pthread.h>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitBadArguments = 2;

sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

} // namespace

int main(int argc, char** argv) {
    const std::string programName = argc > 0 ? argv[0] : "laserpower-meter-sim";
    SimArguments arguments;
    try {
        arguments =
            parseSimArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    } catch (const SimArgumentError& error) {
        std::cerr << programName << ": " << error.what() << "\n" << simUsage(programName);
        return kExitBadArguments;
    }
    if (arguments.helpRequested) {
        std::cout << simUsage(programName);
        return 0;
    }

    // Blocked before the service thread starts, so the signals reach only sigwait below and the
    // simulator's destructor gets to remove the link.
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        std::filesystem::create_directories(arguments.portsDir);
        MeterSimulator simulator(arguments.options);
        simulator.setFault(arguments.fault);
        const auto link = simulator.linkAs(arguments.portsDir, arguments.comNumber);
        std::cout << "Simulated meter ("
                  << (arguments.options.unit == SimUnit::Milliwatt ? "mW" : "W") << ") on "
                  << simulator.devicePath() << ", linked as " << link.string() << std::endl;
        int received = 0;
        sigwait(&signals, &received);
    } catch (const std::exception& error) {
        std::cerr << programName << ": " << error.what() << "\n";
        return kExitFailure;
    }
    return 0;
}

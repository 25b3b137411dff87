// SPDX-License-Identifier: MIT
// The holder's log on standard error.
#include "meter_log.h"

#include "iso_time.h"

#include <cstdio>

// Writes log lines to standard error, bare or stamped with time, program and port; the closure
// standardErrorLog returns hands its lines to logOnStandardError.
void logToStandardError(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

void logOnStandardError(const Clock& clock, const std::string& program, const std::string& port,
                        const std::string& line) {
    std::fprintf(stderr, "%s %s: %s: %s\n", isoTimeWithOffset(clock.wallTime()).c_str(),
                 program.c_str(), port.c_str(), line.c_str());
    std::fflush(stderr);
}

MeterLog standardErrorLog(const Clock& clock, std::string program,
                          std::function<std::string()> portName) {
    // The clock is captured by reference, so it must outlive the returned log; portName is called
    // anew for each line.
    return [&clock, program = std::move(program), portName = std::move(portName)](
               const std::string& line) { logOnStandardError(clock, program, portName(), line); };
}

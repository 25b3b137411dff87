// SPDX-License-Identifier: MIT
// What a process has cost so far, as the kernel counts it: CPU time and resident memory.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

// CPU seconds (user and system) of a process so far, in the kernel's ticks (10 ms).
inline double processCpuSeconds(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name in parentheses; utime and stime are the 14th and 15th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0.0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14) {
            ticks += std::stod(field);
        }
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds of this process so far, to the microsecond: fine enough for a share far below 1 %
// over a few seconds, which the ticks of processCpuSeconds() are not.
inline double ownCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A memory figure of a process in KiB, as /proc/PID/status gives it ("VmRSS:"); -1 when absent.
inline long statusKiB(long pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(field.size()));
        }
    }
    return -1;
}

inline long residentKiB(long pid) {
    return statusKiB(pid, "VmRSS:");
}

inline long peakResidentKiB(long pid) {
    return statusKiB(pid, "VmHWM:");
}

// SPDX-License-Identifier: MIT
// A memory limit for tests of what happens when memory is short.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

// Caps the process's address space a little above what it uses now, so a large buffer cannot be
// had whatever memory the machine has; the previous limit comes back at the end of the scope.
class AddressSpaceCap {
public:
    AddressSpaceCap() {
        getrlimit(RLIMIT_AS, &m_saved);
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) {
            ADD_FAILURE() << "cannot read the process's size";
        }
        if (statm != nullptr) {
            std::fclose(statm);
        }
        rlimit capped = m_saved;
        capped.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t{1} << 30);
        setrlimit(RLIMIT_AS, &capped);
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &m_saved); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    rlimit m_saved{};
};

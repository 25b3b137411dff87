// SPDX-License-Identifier: MIT
// A pseudo-terminal whose slave end passes for the meter's serial port.
#pragma once

#include <string>

// The slave end stays open here as long as the terminal lives, so a program that opens and closes
// the device never hangs the line up; closing both ends makes the device vanish.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& slavePath() const { return m_slavePath; }
    // Non-blocking, so a program that stops reading can never stall the meter.
    int masterFd() const { return m_masterFd; }
    bool isOpen() const { return m_masterFd >= 0; }
    void close();

private:
    int m_masterFd = -1;
    int m_slaveFd = -1;
    std::string m_slavePath;
};

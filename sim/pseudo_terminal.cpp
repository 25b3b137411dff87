// SPDX-License-Identifier: MIT
// A pseudo-terminal whose slave end passes for the meter's serial port.
#include "pseudo_terminal.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A new pty starts in cooked mode with echo, which would mirror every command back as a reply.
void makeRawMeterLine(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        throwErrno("tcgetattr on the simulated meter's line");
    }
    cfmakeraw(&settings);
    cfsetspeed(&settings, B9600);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        throwErrno("tcsetattr on the simulated meter's line");
    }
}

} // namespace

PseudoTerminal::PseudoTerminal() {
    std::array<char, 128> name{};
    if (openpty(&m_masterFd, &m_slaveFd, name.data(), nullptr, nullptr) != 0) {
        throwErrno("openpty for the simulated meter");
    }
    m_slavePath = name.data();
    try {
        makeRawMeterLine(m_slaveFd);
        const int flags = fcntl(m_masterFd, F_GETFL);
        if (flags < 0 || fcntl(m_masterFd, F_SETFL, flags | O_NONBLOCK) != 0) {
            throwErrno("fcntl on the simulated meter's line");
        }
        // A child process that inherited an end would keep the device alive after a hang-up.
        if (fcntl(m_masterFd, F_SETFD, FD_CLOEXEC) != 0 ||
            fcntl(m_slaveFd, F_SETFD, FD_CLOEXEC) != 0) {
            throwErrno("fcntl on the simulated meter's line");
        }
    } catch (...) {
        close();
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    close();
}

void PseudoTerminal::close() {
    if (m_masterFd >= 0) {
        ::close(m_masterFd);
        m_masterFd = -1;
    }
    if (m_slaveFd >= 0) {
        ::close(m_slaveFd);
        m_slaveFd = -1;
    }
}

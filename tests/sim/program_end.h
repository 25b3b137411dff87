// SPDX-License-Identifier: MIT
// The program's end of the simulated meter's line, opened and read the way laserpower reads it.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <termios.h>
#include <unistd.h>

struct ReadResult {
    std::string bytes;
    bool lineFailed = false; // end of file or an error: the device is gone
};

class ProgramEnd {
public:
    explicit ProgramEnd(const std::string& devicePath)
        : m_fd(::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (m_fd < 0) {
            throw std::runtime_error("cannot open " + devicePath);
        }
        termios settings{};
        tcgetattr(m_fd, &settings);
        cfmakeraw(&settings);
        cfsetspeed(&settings, B9600);
        tcsetattr(m_fd, TCSANOW, &settings);
    }
    ~ProgramEnd() { ::close(m_fd); }
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // True when every byte went out.
    bool send(std::string_view bytes) {
        return ::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // At most maxBytes; ends 50 ms after the last byte, or 180 ms after it began.
    ReadResult read(std::size_t maxBytes = 13) {
        using namespace std::chrono;
        constexpr milliseconds kTotalTimeout{180};
        constexpr milliseconds kInterByteTimeout{50};
        const auto deadline = steady_clock::now() + kTotalTimeout;
        ReadResult result;
        while (result.bytes.size() < maxBytes) {
            auto until = deadline;
            if (!result.bytes.empty()) {
                until = std::min(until, m_lastByte + kInterByteTimeout);
            }
            const auto wait = ceil<milliseconds>(until - steady_clock::now());
            pollfd watched{m_fd, POLLIN, 0};
            if (wait.count() <= 0 || ::poll(&watched, 1, static_cast<int>(wait.count())) == 0) {
                break;
            }
            char buffer[32];
            const ssize_t count =
                ::read(m_fd, buffer, std::min(sizeof buffer, maxBytes - result.bytes.size()));
            if (count <= 0) {
                result.lineFailed = true;
                break;
            }
            result.bytes.append(buffer, static_cast<std::size_t>(count));
            m_lastByte = steady_clock::now();
        }
        return result;
    }

    std::string ask(std::string_view command) {
        send(command);
        return read().bytes;
    }

private:
    int m_fd = -1;
    std::chrono::steady_clock::time_point m_lastByte;
};

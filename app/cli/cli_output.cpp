// SPDX-License-Identifier: MIT
// Lines written whole, and the closed pipe told apart.
#include "cli_output.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

bool LineOutput::write(std::string_view line) {
    if (m_failed) {
        return false;
    }
    std::string text(line);
    text += '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(m_fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            m_failed = true;
            m_error = written < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool LineOutput::readerGone() const {
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        return false;
    }
    // The writing end of a pipe reports POLLERR once its last reader has closed it.
    pollfd watched{m_fd, 0, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLERR | POLLHUP)) != 0;
}

void ignoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

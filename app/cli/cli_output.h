// SPDX-License-Identifier: MIT
// Lines to standard output or a file, each written whole and at once; a reader that went away
// (a closed pipe) ends the writing quietly instead of killing the program.
#pragma once

#include <string>
#include <string_view>

class LineOutput {
public:
    // Writes to the descriptor, which stays the caller's.
    explicit LineOutput(int fd) : m_fd(fd) {}

    // The line and a line feed, in one write as far as the system allows. False, and nothing
    // written any more, once a write failed: EPIPE (the reader gone) or another error.
    bool write(std::string_view line);
    bool failed() const { return m_failed; }
    // The error of the failed write (EPIPE for a closed pipe), 0 while none failed.
    int error() const { return m_error; }
    // True when the descriptor is a pipe or socket whose reader has gone, found without writing.
    bool readerGone() const;

private:
    int m_fd;
    bool m_failed = false;
    int m_error = 0;
};

// Ignores SIGPIPE, so that a write to a closed pipe fails with EPIPE instead of killing.
void ignoreBrokenPipes();

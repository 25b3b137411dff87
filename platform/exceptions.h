// SPDX-License-Identifier: MIT
// The framework's exception family: what an event handler may throw for the error box to show.
#pragma once

#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// A text that is not a number in the syntax a conversion accepts.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that could not be created or written.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// Memory for a run's buffer could not be had.
class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
};

// A file that was created but could not be written completely (a full disk, a lost device).
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

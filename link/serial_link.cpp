// SPDX-License-Identifier: MIT
// The serial line to the meter: an exclusive open at 9600 8N1, and reads and writes bounded by
// the meter's time-outs.
#include "serial_link.h"

#include "port_lock.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool SerialLink::probe(const QString& devicePath) {
    if (portLockIsHeld(devicePath)) {
        return false;
    }
    // Non-blocking, no controlling terminal, no termios call: the probe changes nothing.
    const int fd = ::open(QFile::encodeName(devicePath).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool isTerminal = ::isatty(fd) == 1;
    ::close(fd);
    return isTerminal;
}

bool SerialLink::open(const QString& devicePath) {
    if (!probe(devicePath)) {
        return false;
    }
    m_port.setPortName(devicePath);
    if (!m_port.open(QIODevice::ReadWrite)) {
        return false;
    }
    // A pty refuses the handshake-line calls; those results are not a failure to open.
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.clearError();
    return true;
}

void SerialLink::write(std::string_view bytes) {
    if (!isOpen() || bytes.empty()) {
        return;
    }
    m_port.write(bytes.data(), qint64(bytes.size()));
    m_port.waitForBytesWritten(int(10 * bytes.size() + 50));
    m_port.clearError();
}

std::string SerialLink::read() {
    std::string reply;
    if (!isOpen()) {
        return reply;
    }
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceLastByte;
    for (;;) {
        const auto wanted = qint64(kMaxReplyBytes - reply.size());
        const qint64 available = std::min(wanted, m_port.bytesAvailable());
        if (available > 0) {
            reply += m_port.read(available).toStdString();
            sinceLastByte.start();
        }
        if (reply.size() >= kMaxReplyBytes) {
            break;
        }
        qint64 waitMs = kReadTotalTimeout.count() - sinceStart.elapsed();
        if (!reply.empty()) {
            waitMs = std::min(waitMs, kReplyGapTimeout.count() - sinceLastByte.elapsed());
        }
        if (waitMs <= 0) {
            break;
        }
        if (!m_port.waitForReadyRead(int(waitMs))) {
            // A time-out is the normal end of a short reply; a vanished device reads nothing.
            const bool deviceFailed = m_port.error() != QSerialPort::TimeoutError &&
                                      m_port.error() != QSerialPort::NoError;
            m_port.clearError();
            if (deviceFailed) {
                break;
            }
        }
    }
    return reply;
}

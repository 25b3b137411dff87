// SPDX-License-Identifier: MIT
// The serial line to the meter: an exclusive open at 9600 8N1, and reads and writes bounded by
// the meter's time-outs.
#pragma once

#include <QSerialPort>
#include <chrono>
#include <string>
#include <string_view>

// The meter answers at most 13 bytes; whatever it sends beyond stays queued for the next read.
inline constexpr std::size_t kMaxReplyBytes = 13;
// A reply is over once the line has been silent this long after its last byte...
inline constexpr std::chrono::milliseconds kReplyGapTimeout{50};
// ...and at the latest this long after the read began (10 ms a byte plus 50 ms).
inline constexpr std::chrono::milliseconds kReadTotalTimeout{10 * kMaxReplyBytes + 50};

class SerialLink {
public:
    // Whether the device could be opened now: it is a terminal, no other program holds its lock
    // file, and an exclusive open would not be refused. Its line settings are left as they are.
    static bool probe(const QString& devicePath);

    // Opens the terminal device exclusively and sets 9600 baud, 8 data bits, no parity, one stop
    // bit, raw mode. False when it cannot be had.
    bool open(const QString& devicePath);
    bool isOpen() const { return m_port.isOpen(); }

    // Writes the bytes as they are, giving up after 10 ms a byte plus 50 ms.
    void write(std::string_view bytes);

    // Reads one reply: returns as soon as 13 bytes are in, or 50 ms after the last byte, and at
    // the latest 180 ms after it began. Empty when nothing arrived or the device failed.
    std::string read();

private:
    QSerialPort m_port;
};

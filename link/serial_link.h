// SPDX-License-Identifier: MIT
// The serial line to the meter: an exclusive open at 9600 8N1, and reads and writes bounded by
// the meter's time-outs.
#pragma once

#include "port_access.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The meter answers at most 13 bytes; whatever it sends beyond stays queued for the next read.
inline constexpr std::size_t kMaxReplyBytes = 13;
// How long the line may take to carry `bytes`: 10 ms a byte (9600 baud with room to spare) plus
// 50 ms.
constexpr std::chrono::milliseconds lineTimeout(std::size_t bytes) {
    return std::chrono::milliseconds(10 * bytes + 50);
}
// A reply is over once the line has been silent this long after its last byte...
inline constexpr std::chrono::milliseconds kReplyGapTimeout{50};
// ...and at the latest when the longest reply could have come.
inline constexpr std::chrono::milliseconds kReadTotalTimeout = lineTimeout(kMaxReplyBytes);

class SerialLink {
public:
    SerialLink();
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // Whether the device could be opened now. Opens it without a controlling terminal and without
    // any termios call, so its line settings are left as they are.
    static PortAccess probe(const QString& devicePath);

    // Opens the terminal device exclusively (lock file, TIOCEXCL and flock, as other serial
    // programs expect) and sets 9600 baud, 8 data bits, no parity, one stop bit, raw mode.
    PortAccess open(const QString& devicePath);
    // The same open on a thread of its own, told on this one by its event loop: the serial port's
    // lock file is written through to the disk, which took up to 20 ms where /run is not in
    // memory, and another program's lock file may be on a slower disk still; a stall the window
    // and a holder's clients must not have. Another open or a close before it is told drops it,
    // and it is not told.
    using Opened = std::function<void(const PortAccess& access)>;
    void openInBackground(const QString& devicePath, Opened opened);
    bool openPending() const { return m_opening.has_value(); }
    bool isOpen() const { return m_port->isOpen(); }
    // Frees the device and its lock file.
    void close();

    // Drops whatever has arrived and not been read: bytes a late reply left on the line, so the
    // next reply read is the answer to what is sent next. Bytes that arrive later are kept.
    void discardInput();

    // Writes the bytes as they are, giving up after their lineTimeout.
    void write(std::string_view bytes);
    // Every byte handed to the line since the port was last opened, so that whoever stands at
    // the other end can tell when it has them all.
    std::uint64_t bytesWritten() const { return m_bytesWritten; }

    // One reply, complete as soon as 13 bytes are in, or 50 ms after the last byte, and at the
    // latest 180 ms after it began; empty when nothing arrived or the device failed. Bytes beyond
    // the reply stay queued for the next read. Only one read is outstanding at a time.
    using ReplyHandler = std::function<void(const std::string& reply)>;

    // Starts a read and returns at once; the event loop completes it and hands the reply over,
    // so the window stays responsive while the line is quiet.
    void startRead(ReplyHandler onReply);
    bool readPending() const { return m_pending.has_value(); }
    // Blocks until the open under way is told and the outstanding read is complete, by the same
    // rule, and hands its reply over: for a caller that drives the cycle tick by tick rather than
    // by the event loop.
    void completePendingRead();
    // Reads one reply, blocking; an outstanding read is completed first.
    std::string read();

    // A device that has gone (unplugged, hung up) fails every call at once; the port is closed
    // then, so nothing retries in a loop and the system can free the device.

private:
    struct PendingRead {
        std::string reply;
        QElapsedTimer sinceStart;
        QElapsedTimer sinceLastByte;
        ReplyHandler onReply;
    };

    struct PendingOpen {
        std::unique_ptr<QThread> thread;
        // Handed over from the opening thread once it has moved the port to this one.
        std::shared_ptr<std::unique_ptr<QSerialPort>> port;
        std::shared_ptr<PortAccess> access;
        Opened opened;
    };

    static PortAccess openPort(QSerialPort& port, const QString& devicePath);
    // Reads and failures follow the open port's signals.
    void adopt(std::unique_ptr<QSerialPort> port);
    // Takes the port the open under way had, once its thread has ended, and tells its result.
    void finishBackgroundOpen();
    void dropBackgroundOpen();
    void completeRead();
    void closeIfDeviceFailed();
    void takeArrivedBytes();
    // Milliseconds until the outstanding read is over by its time-outs; 0 when it is.
    qint64 msUntilReadEnds() const;
    void finishReadWhenDone();
    void finishRead();

    std::unique_ptr<QSerialPort> m_port;
    std::optional<PendingRead> m_pending;
    QTimer m_readDeadline;
    std::optional<PendingOpen> m_opening;
    // Which background open is the latest; an earlier one's result is dropped.
    int m_openRequest = 0;
    std::uint64_t m_bytesWritten = 0;
};

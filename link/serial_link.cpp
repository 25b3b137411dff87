// SPDX-License-Identifier: MIT
// The serial line to the meter: an exclusive open at 9600 8N1, and reads and writes bounded by
// the meter's time-outs.
#include "serial_link.h"

#include "device_holder.h"
#include "port_lock.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Result = PortAccess::Result;

bool deviceFailed(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        return true;
    default:
        return false;
    }
}

// Another program's exclusive claim on an open descriptor of the device.
bool flockHeldElsewhere(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

} // namespace

SerialLink::SerialLink() {
    m_readDeadline.setSingleShot(true);
    m_readDeadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_readDeadline, &QTimer::timeout, &m_readDeadline, [this] {
        if (m_pending) {
            finishReadWhenDone();
        }
    });
    adopt(std::make_unique<QSerialPort>());
}

void SerialLink::adopt(std::unique_ptr<QSerialPort> port) {
    m_port = std::move(port);
    m_bytesWritten = 0;
    QSerialPort* const adopted = m_port.get();
    // A device can also fail while no call of ours is waiting on it, when the event loop's
    // notifier finds the line hung up.
    QObject::connect(adopted, &QSerialPort::errorOccurred, adopted,
                     [this](QSerialPort::SerialPortError error) {
                         if (deviceFailed(error) && isOpen()) {
                             close();
                         }
                     });
    QObject::connect(adopted, &QSerialPort::readyRead, adopted, [this] {
        if (m_pending) {
            takeArrivedBytes();
            finishReadWhenDone();
        }
    });
}

SerialLink::~SerialLink() {
    dropBackgroundOpen();
    // Whoever waited for the reply is going away with us.
    m_pending.reset();
}

PortAccess SerialLink::probe(const QString& devicePath) {
    const PortLock lock = portLock(devicePath);
    const auto busy = [&] {
        return PortAccess{Result::Busy, {}, deviceHolder(devicePath, lock.ownerPid)};
    };
    if (lock.state == PortLock::State::HeldByOther) {
        return busy();
    }
    if (lock.state == PortLock::State::Stale) {
        return {Result::StaleLock, lock.path};
    }
    const int fd = ::open(QFile::encodeName(devicePath).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) {
            return {Result::PermissionDenied};
        }
        return errno == EBUSY ? busy() : PortAccess{Result::Unavailable};
    }
    PortAccess access{Result::Free};
    if (::isatty(fd) != 1) {
        access = {Result::Unavailable};
    } else if (flockHeldElsewhere(fd)) {
        access = busy();
    }
    ::close(fd);
    return access;
}

PortAccess SerialLink::openPort(QSerialPort& port, const QString& devicePath) {
    const PortAccess access = probe(devicePath);
    if (access.result != Result::Free) {
        return access;
    }
    port.setPortName(devicePath);
    if (!port.open(QIODevice::ReadWrite)) {
        port.clearError();
        return {Result::Busy};
    }
    // Held for as long as the port is open, so programs that claim ports by flock keep out too.
    if (::flock(int(port.handle()), LOCK_EX | LOCK_NB) != 0) {
        port.close();
        return {Result::Busy};
    }
    // A pty refuses the handshake-line calls; those results are not a failure to open.
    port.setBaudRate(QSerialPort::Baud9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.clearError();
    return access;
}

PortAccess SerialLink::open(const QString& devicePath) {
    dropBackgroundOpen();
    m_bytesWritten = 0;
    return openPort(*m_port, devicePath);
}

void SerialLink::openInBackground(const QString& devicePath, Opened opened) {
    dropBackgroundOpen();
    const int request = m_openRequest;
    auto port = std::make_shared<std::unique_ptr<QSerialPort>>();
    auto access = std::make_shared<PortAccess>();
    QThread* const home = QThread::currentThread();
    std::unique_ptr<QThread> thread(QThread::create([devicePath, port, access, home] {
        *port = std::make_unique<QSerialPort>();
        *access = openPort(**port, devicePath);
        (*port)->moveToThread(home);
    }));
    QObject::connect(thread.get(), &QThread::finished, &m_readDeadline, [this, request] {
        if (request == m_openRequest) {
            finishBackgroundOpen();
        }
    });
    m_opening = PendingOpen{std::move(thread), port, access, std::move(opened)};
    m_opening->thread->start();
}

void SerialLink::finishBackgroundOpen() {
    PendingOpen done = std::move(*m_opening);
    m_opening.reset();
    // Its finished signal, still queued when the open was completed by a wait, is not for us.
    ++m_openRequest;
    done.thread->wait();
    if (done.access->result == Result::Free) {
        close();
        adopt(std::move(*done.port));
    }
    done.opened(*done.access);
}

void SerialLink::dropBackgroundOpen() {
    ++m_openRequest;
    if (m_opening) {
        // The open's own time, a few milliseconds as a rule; a port it opened is closed at once,
        // not when its result, still on its way, is dropped.
        m_opening->thread->wait();
        m_opening->port->reset();
        m_opening.reset();
    }
}

void SerialLink::close() {
    dropBackgroundOpen();
    m_port->close();
    m_port->clearError();
    // A read under way ends with what it has: nothing more can come.
    if (m_pending) {
        finishRead();
    }
}

void SerialLink::closeIfDeviceFailed() {
    const bool failed = deviceFailed(m_port->error());
    m_port->clearError();
    if (failed) {
        close();
    }
}

void SerialLink::discardInput() {
    if (isOpen()) {
        m_port->clear(QSerialPort::Input);
        closeIfDeviceFailed();
    }
}

void SerialLink::write(std::string_view bytes) {
    if (!isOpen() || bytes.empty()) {
        return;
    }
    if (const qint64 taken = m_port->write(bytes.data(), qint64(bytes.size())); taken > 0) {
        m_bytesWritten += static_cast<std::uint64_t>(taken);
    }
    m_port->waitForBytesWritten(int(lineTimeout(bytes.size()).count()));
    closeIfDeviceFailed();
}

void SerialLink::startRead(ReplyHandler onReply) {
    completeRead();
    m_pending.emplace();
    m_pending->onReply = std::move(onReply);
    m_pending->sinceStart.start();
    if (!isOpen()) {
        finishRead();
        return;
    }
    takeArrivedBytes();
    finishReadWhenDone();
}

void SerialLink::completePendingRead() {
    if (m_opening) {
        finishBackgroundOpen();
    }
    completeRead();
}

void SerialLink::completeRead() {
    while (m_pending) {
        const qint64 waitMs = msUntilReadEnds();
        // A time-out is the normal end of a short reply.
        if (waitMs > 0 && !m_port->waitForReadyRead(int(waitMs))) {
            closeIfDeviceFailed();
        }
        if (m_pending) {
            takeArrivedBytes();
            finishReadWhenDone();
        }
    }
}

std::string SerialLink::read() {
    std::string reply;
    startRead([&reply](const std::string& received) { reply = received; });
    completeRead();
    return reply;
}

void SerialLink::takeArrivedBytes() {
    if (!m_pending || !isOpen()) {
        return;
    }
    const auto wanted = qint64(kMaxReplyBytes - m_pending->reply.size());
    const qint64 available = std::min(wanted, m_port->bytesAvailable());
    if (available > 0) {
        m_pending->reply += m_port->read(available).toStdString();
        m_pending->sinceLastByte.start();
    }
}

qint64 SerialLink::msUntilReadEnds() const {
    if (!isOpen() || m_pending->reply.size() >= kMaxReplyBytes) {
        return 0;
    }
    qint64 waitMs = kReadTotalTimeout.count() - m_pending->sinceStart.elapsed();
    if (!m_pending->reply.empty()) {
        waitMs = std::min(waitMs, kReplyGapTimeout.count() - m_pending->sinceLastByte.elapsed());
    }
    return std::max<qint64>(waitMs, 0);
}

void SerialLink::finishReadWhenDone() {
    const qint64 waitMs = msUntilReadEnds();
    if (waitMs == 0) {
        finishRead();
        return;
    }
    m_readDeadline.start(int(waitMs));
}

void SerialLink::finishRead() {
    m_readDeadline.stop();
    PendingRead done = std::move(*m_pending);
    m_pending.reset();
    done.onReply(done.reply);
}

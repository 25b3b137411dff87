// SPDX-License-Identifier: MIT
// The held meter served on a local socket. Nothing here may wait for a client: a client that
// stops reading or talks nonsense is dropped, and the others go on as before.
#include "meter_server.h"

#include "device_holder.h"

#include <QFile>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Enough for any burst of requests; the socket reads no more until it is taken.
constexpr qint64 kReadBufferBytes = 64 * 1024;
// A program that only looks who holds the meter reads the hello and leaves within this; one that
// joins says hello at once, or is told in the log once it has stayed this long.
constexpr std::chrono::milliseconds kLookTime{1000};

// "laserpower (process 4242)": who is on the far end, as the system tells it.
std::string peerName(const QLocalSocket& socket, std::uint64_t id) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                     &size) == 0 &&
        peer.pid > 0) {
        return processDescription(peer.pid).toStdString();
    }
    return "client " + std::to_string(id);
}

// Whether a program listens on the socket file. The system answers a connect to a local socket
// at once, so nothing waits: taken by the listener's queue, or refused with that queue full (a
// program that is listening, however busy), or refused because nobody listens any more.
bool someoneListens(const QByteArray& file) {
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return false;
    }
    sockaddr_un place{};
    place.sun_family = AF_UNIX;
    std::copy(file.begin(), file.end(), place.sun_path);
    int result = 0;
    do {
        result = ::connect(probe, reinterpret_cast<const sockaddr*>(&place), sizeof place);
    } while (result != 0 && errno == EINTR);
    const bool listening = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(probe);
    return listening;
}

// Gives the socket the device's group and lets that group use it, so that the users who may
// open the device may join whoever holds it.
void shareWithDeviceGroup(const QString& socketPath, const QString& devicePath) {
    struct stat device {};
    const QByteArray socketFile = QFile::encodeName(socketPath);
    if (::stat(QFile::encodeName(devicePath).constData(), &device) != 0 ||
        ::chown(socketFile.constData(), static_cast<uid_t>(-1), device.st_gid) != 0 ||
        ::chmod(socketFile.constData(), 0660) != 0) {
        throw MeterServeError(QStringLiteral("Cannot give the meter's socket %1 the group of %2.")
                                  .arg(socketPath, devicePath));
    }
}

} // namespace

MeterServer::MeterServer(SerialMeter& meter, Log log)
    : m_meter(meter), m_log(std::move(log)),
      m_fanOut([this](ClientFanOut::ClientId id) { drop(id, m_fanOut.overflowReason()); }) {
    m_meter.subscribe(*this);
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] { accept(); });
}

MeterServer::~MeterServer() {
    m_meter.unsubscribe(*this);
    for (const std::unique_ptr<Client>& client : m_clients) {
        QObject::disconnect(client->socket, nullptr, &m_server, nullptr);
        client->socket->abort();
    }
    m_server.close();
}

void MeterServer::listen(const MeterSocketAddress& address) {
    const QByteArray file = QFile::encodeName(address.path);
    if (static_cast<std::size_t>(file.size()) >= sizeof(sockaddr_un::sun_path)) {
        throw MeterServeError(
            QStringLiteral("The socket path %1 is longer than the %2 bytes the system allows.")
                .arg(address.path)
                .arg(sizeof(sockaddr_un::sun_path) - 1));
    }
    struct stat existing {};
    if (::lstat(file.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            throw MeterServeError(
                QStringLiteral("%1 is in the way of the meter's socket and is no socket.")
                    .arg(address.path));
        }
        if (someoneListens(file)) {
            throw MeterServeError(QStringLiteral("Another program already serves this meter on %1.")
                                      .arg(address.path));
        }
        // Left by a holder that ended without taking it away.
        QFile::remove(address.path);
    }
    m_server.setSocketOptions(address.scope == MeterSocketAddress::Scope::System
                                  ? QLocalServer::UserAccessOption | QLocalServer::GroupAccessOption
                                  : QLocalServer::UserAccessOption);
    if (!m_server.listen(address.path)) {
        throw MeterServeError(QStringLiteral("Cannot serve the meter on %1: %2")
                                  .arg(address.path, m_server.errorString()));
    }
    m_path = address.path;
    if (address.scope == MeterSocketAddress::Scope::System) {
        try {
            shareWithDeviceGroup(address.path, m_meter.device().devicePath);
        } catch (...) {
            m_server.close();
            m_path.clear();
            throw;
        }
    }
}

std::vector<std::string> MeterServer::clientNames() const {
    std::vector<std::string> names;
    for (const std::unique_ptr<Client>& client : m_clients) {
        names.push_back(client->name);
    }
    return names;
}

void MeterServer::accept() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        const std::uint64_t id =
            m_fanOut.add({[socket] { return socket->bytesToWrite(); },
                          [socket](const QByteArray& line) { socket->write(line); }});
        socket->setReadBufferSize(kReadBufferBytes);
        auto client = std::make_unique<Client>();
        client->id = id;
        client->socket = socket;
        client->name = uniqueName(peerName(*socket, id), id);
        QObject::connect(socket, &QLocalSocket::readyRead, &m_server, [this, id] { readFrom(id); });
        QObject::connect(socket, &QLocalSocket::disconnected, &m_server, [this, id] {
            if (const Client* gone = find(id)) {
                if (gone->told) {
                    m_log(gone->name + " left.");
                }
                forget(id);
            }
        });
        QTimer::singleShot(kLookTime, &m_server, [this, id] {
            if (Client* stayed = find(id)) {
                tellJoined(*stayed);
            }
        });
        m_clients.push_back(std::move(client));
        m_fanOut.sendTo(id, encodeMeterEvent(hello()));
        // What it sent with its connection is waiting already.
        readFrom(id);
    }
}

void MeterServer::tellJoined(Client& client) {
    if (!std::exchange(client.told, true)) {
        m_log(client.name + " joined.");
    }
}

void MeterServer::readFrom(std::uint64_t id) {
    if (Client* client = find(id)) {
        client->partialLine += client->socket->readAll();
    }
    // A request may drop any client, this one too: it is looked up again for each line.
    while (Client* client = find(id)) {
        const qsizetype end = client->partialLine.indexOf('\n');
        if (end < 0) {
            if (static_cast<std::size_t>(client->partialLine.size()) > kMaxRequestLineBytes) {
                drop(id,
                     "sent a line longer than " + std::to_string(kMaxRequestLineBytes) + " bytes");
            }
            return;
        }
        QByteArray line = client->partialLine.left(end);
        client->partialLine.remove(0, end + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const ParsedRequest parsed = parseMeterRequest(line);
        if (!parsed.request) {
            drop(id, "sent no request (" + parsed.rejection + ")");
            return;
        }
        handle(*client, *parsed.request);
    }
}

void MeterServer::handle(Client& client, const MeterRequest& request) {
    if (request.kind == MeterRequestKind::Hello) {
        client.name = uniqueName(request.client, client.id);
    }
    tellJoined(client);
    // The name is copied: the meter's reports may drop the client while it is in use.
    const std::string name = client.name;
    switch (request.kind) {
    case MeterRequestKind::Hello:
        break;
    case MeterRequestKind::RefreshPanel:
        m_meter.refreshPanelFor(name);
        break;
    case MeterRequestKind::CalibrateGain:
        m_meter.calibrateGainFor(request.reference, name);
        break;
    case MeterRequestKind::CalibrateZero:
        m_meter.calibrateZeroFor(name);
        break;
    case MeterRequestKind::ReadParameters:
        m_meter.readParametersFor(name);
        break;
    case MeterRequestKind::Send:
        m_meter.sendCommandFor(request.command, name);
        break;
    case MeterRequestKind::Store:
        m_meter.storeParametersFor(name);
        break;
    }
}

std::string MeterServer::uniqueName(const std::string& wanted, std::uint64_t id) const {
    const bool taken = wanted == m_meter.requesterName() ||
                       std::any_of(m_clients.begin(), m_clients.end(), [&](const auto& other) {
                           return other->id != id && other->name == wanted;
                       });
    return taken ? wanted + " #" + std::to_string(id) : wanted;
}

MeterServer::Client* MeterServer::find(std::uint64_t id) {
    const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                                 [id](const auto& client) { return client->id == id; });
    return it == m_clients.end() ? nullptr : it->get();
}

void MeterServer::broadcast(const MeterEvent& event) {
    // A window reads its meters with nobody joined: a line (a reading's carries its local time,
    // the costliest part) is written only for someone.
    if (m_clients.empty()) {
        return;
    }
    // Written once; every client's queue shares the same bytes.
    m_fanOut.sendToAll(encodeMeterEvent(event));
}

void MeterServer::drop(std::uint64_t id, const std::string& why) {
    if (const Client* client = find(id)) {
        m_log("Dropped " + client->name + ": it " + why + ".");
        tellWhy(*client, "Disconnected: you " + why + ".");
        forget(id);
    }
}

// Only when all it was sent before has gone out: a client whose queue is full gets nothing more,
// and none gets part of a line.
void MeterServer::tellWhy(const Client& client, const std::string& reason) {
    QLocalSocket& socket = *client.socket;
    socket.flush();
    if (socket.bytesToWrite() == 0) {
        socket.write(encodeMeterEvent(FailedEvent{FailureKind::Protocol, reason, client.name}));
        socket.flush();
    }
}

void MeterServer::forget(std::uint64_t id) {
    const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                                 [id](const auto& client) { return client->id == id; });
    if (it == m_clients.end()) {
        return;
    }
    QLocalSocket* socket = (*it)->socket;
    QObject::disconnect(socket, nullptr, &m_server, nullptr);
    socket->abort();
    socket->deleteLater();
    m_clients.erase(it);
    m_fanOut.remove(id);
}

HelloEvent MeterServer::hello() const {
    return m_meter.hello();
}

// A failure concerns only the program that asked; no client goes by the holder's name, whose own
// failures are its own to show.
void MeterServer::heard(const MeterReport& report) {
    if (staysInThisProgram(report.event)) {
        return;
    }
    const auto* failure = std::get_if<FailedEvent>(&report.event);
    if (!failure) {
        broadcast(report.event);
        return;
    }
    const auto concerned =
        std::find_if(m_clients.begin(), m_clients.end(),
                     [&](const auto& client) { return client->name == failure->askedBy; });
    if (concerned != m_clients.end()) {
        m_fanOut.sendTo((*concerned)->id, encodeMeterEvent(*failure));
    }
}

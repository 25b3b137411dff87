// SPDX-License-Identifier: MIT
// The meter this program holds, served on a local socket to the other laserpower programs that
// want it: every report goes to every client, their requests come to the meter as theirs.
#pragma once

#include "client_fan_out.h"
#include "meter_log.h"
#include "meter_protocol.h"
#include "meter_socket_path.h"
#include "serial_meter.h"

#include <QLocalServer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalSocket;

// The socket cannot be served: another program answers on it, or the system refused it.
class MeterServeError : public Exception {
public:
    using Exception::Exception;
};

class MeterServer final : public Meter::Listener {
public:
    // Takes one line about a client that joined, left or was dropped.
    using Log = MeterLog;

    // The most a client may leave unread before it is dropped.
    static constexpr std::size_t kClientQueueLimit = ClientFanOut::kQueueLimit;

    // Listens to `meter` from now on; serves nothing until listen().
    explicit MeterServer(SerialMeter& meter, Log log = logToStandardError);
    ~MeterServer() override;
    MeterServer(const MeterServer&) = delete;
    MeterServer& operator=(const MeterServer&) = delete;

    // Serves on the address: a socket left there by a program that ended is replaced, one that
    // answers is left alone and refused with MeterServeError. A system address gets mode 0660 and
    // the device's group, so that whoever may open the device may join.
    void listen(const MeterSocketAddress& address);
    const QString& socketPath() const { return m_path; }
    std::size_t clientCount() const { return m_clients.size(); }
    // The clients' names, in the order they joined.
    std::vector<std::string> clientNames() const;

    // What a program that joins is told first: the meter's state as it is now.
    HelloEvent hello() const;

    // Every event goes to every client as it is, but a failure: that goes to the program that
    // asked alone.
    void heard(const MeterReport& report) override;

private:
    struct Client {
        std::uint64_t id = 0;
        QLocalSocket* socket = nullptr;
        std::string name;
        // Its joining is in the log: at its hello or first request, or once it has stayed a
        // while. One that leaves sooner having said nothing only looked who holds the meter.
        bool told = false;
        // What came after the last complete line.
        QByteArray partialLine;
    };

    void accept();
    void tellJoined(Client& client);
    void readFrom(std::uint64_t id);
    void handle(Client& client, const MeterRequest& request);
    // A name no other client and not the holder goes by.
    std::string uniqueName(const std::string& wanted, std::uint64_t id) const;
    Client* find(std::uint64_t id);
    void broadcast(const MeterEvent& event);
    // Tells the client why (`why` follows "you") with a `failed` line where it can still be
    // written, and lets it go.
    void drop(std::uint64_t id, const std::string& why);
    void tellWhy(const Client& client, const std::string& reason);
    void forget(std::uint64_t id);

    SerialMeter& m_meter;
    Log m_log;
    QLocalServer m_server;
    QString m_path;
    std::vector<std::unique_ptr<Client>> m_clients;
    // The lines to every client, by the clients' ids; one over its bound is dropped once a line
    // has gone to all.
    ClientFanOut m_fanOut;
};

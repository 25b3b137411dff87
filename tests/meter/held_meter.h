// SPDX-License-Identifier: MIT
// A meter this test program holds and serves, against the simulated meter on a pseudo-terminal,
// ticked by hand with a fake clock; other "programs" join it through its socket in a runtime
// folder of the test's own.
#pragma once

#include "fake_clock.h"
#include "meter_reports.h"
#include "meter_server.h"
#include "meter_simulator.h"
#include "prompt_meter.h"
#include "serial_meter.h"
#include "shared_meter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Sets an environment variable for the test's life and puts back what was there.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~EnvironmentSetting() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A plain socket on the server's path, for clients that misbehave as no laserpower would.
class RawClient {
public:
    explicit RawClient(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray file = QFile::encodeName(path);
        std::copy(file.begin(), file.end(), address.sun_path);
        connected =
            ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool write(const std::string& bytes) const {
        return ::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    int fd() const { return m_fd; }
    // Everything the holder sent until it closed the connection, waiting at most 2 s for more.
    std::string readToEnd() const {
        std::string received;
        pollfd readable{m_fd, POLLIN, 0};
        char buffer[4096];
        while (::poll(&readable, 1, 2000) > 0) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            received.append(buffer, static_cast<std::size_t>(got));
        }
        return received;
    }

    bool connected = false;

private:
    int m_fd;
};

class HeldMeter : public testing::Test {
protected:
    static constexpr const char* kHolderName = "laserpower (process 1)";

    HeldMeter() {
        meter.linkAs(portsDir.path().toStdString(), 1);
        EXPECT_EQ(holder.open(1).access.result, PortAccess::Result::Free);
        holder.subscribe(heard);
        server.emplace(holder, [this](const std::string& line) { logged.push_back(line); });
        server->listen(holderSocketAddress(holder.device().devicePath));
    }
    ~HeldMeter() override { holder.unsubscribe(heard); }

    // One tick as the program's timer gives it, the reply it reads taken in.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(holder.tickInterval());
            holder.tick();
            completeReadOf(holder.session().port(), meter);
        }
    }

    std::unique_ptr<SharedMeter> join(const std::string& name, MeterReports& reports) {
        auto joined = std::make_unique<SharedMeter>(server->socketPath(), 1, name);
        joined->subscribe(reports);
        EXPECT_TRUE(eventsUntil([&] { return joined->joined(); })) << name << " got no hello";
        // The holder knows the name once the hello request is in.
        EXPECT_TRUE(eventsUntil([&] {
            const std::vector<std::string> names = server->clientNames();
            return std::find(names.begin(), names.end(), name) != names.end();
        }));
        return joined;
    }

    QTemporaryDir runtimeDir;
    EnvironmentSetting runtime{"XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path())};
    QTemporaryDir portsDir;
    MeterSimulator meter{SimOptions::deterministic()};
    FakeClock clock;
    SerialMeter holder{clock, PortMap::fromDirectory(portsDir.path()), kHolderName};
    MeterReports heard;
    std::vector<std::string> logged;
    std::optional<MeterServer> server;
};

// SPDX-License-Identifier: MIT
// Browsers following a meter's web feed and a Prometheus scraping its figures once a second, in
// processes of their own forked from the benchmark, so that their work stays out of the figures
// of the process measured. They end with the benchmark, however it ends.
#pragma once

#include <QtGlobal>
#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

class ForkedWebClients {
public:
    explicit ForkedWebClients(quint16 port) {
        m_address.sin_family = AF_INET;
        m_address.sin_port = htons(port);
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
        m_feedRequest = "GET /feed/1 HTTP/1.1\r\n" + host +
                        "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                        "Sec-WebSocket-Version: 13\r\n\r\n";
        m_metricsRequest = "GET /metrics HTTP/1.1\r\n" + host + "\r\n";
    }
    ~ForkedWebClients() {
        for (const pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    ForkedWebClients(const ForkedWebClients&) = delete;
    ForkedWebClients& operator=(const ForkedWebClients&) = delete;

    // A browser that opens the feed and reads all it is sent; it ends when the feed is refused
    // or ends.
    void startBrowser() {
        start([this] { beBrowser(); });
    }
    // Asks for /metrics on a connection of its own once a second.
    void startScraper() {
        start([this] { beScraper(); });
    }

    // Whether every client still runs: a browser refused its feed has ended.
    bool allRunning() const {
        for (const pid_t pid : m_pids) {
            if (::waitpid(pid, nullptr, WNOHANG) != 0) {
                return false;
            }
        }
        return true;
    }

private:
    template <class Client> void start(Client client) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            client();
        }
        if (pid > 0) {
            m_pids.push_back(pid);
        }
    }

    // Only system calls in the clients: the fork has the benchmark's other threads' locks in
    // any state.
    int connected() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 ||
            ::connect(fd, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address) != 0) {
            ::_exit(1);
        }
        return fd;
    }

    [[noreturn]] void beBrowser() const {
        const int fd = connected();
        static char buffer[64 * 1024];
        if (::write(fd, m_feedRequest.data(), m_feedRequest.size()) < 0 ||
            ::read(fd, buffer, sizeof buffer) < 12 ||
            std::memcmp(buffer, "HTTP/1.1 101", 12) != 0) {
            ::_exit(1);
        }
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::_exit(1);
    }

    [[noreturn]] void beScraper() const {
        static char buffer[64 * 1024];
        for (;;) {
            const int fd = connected();
            if (::write(fd, m_metricsRequest.data(), m_metricsRequest.size()) > 0) {
                while (::read(fd, buffer, sizeof buffer) > 0) {
                }
            }
            ::close(fd);
            const timespec second{1, 0};
            ::nanosleep(&second, nullptr);
        }
    }

    sockaddr_in m_address{};
    std::string m_feedRequest;
    std::string m_metricsRequest;
    std::vector<pid_t> m_pids;
};

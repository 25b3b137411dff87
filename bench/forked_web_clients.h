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

    // Reads all it is sent and answers each ping, as a browser does: the server drops a browser
    // that leaves a ping unanswered.
    [[noreturn]] void beBrowser() const {
        const int fd = connected();
        static unsigned char buffer[64 * 1024];
        ssize_t got = 0;
        if (::write(fd, m_feedRequest.data(), m_feedRequest.size()) < 0 ||
            (got = ::read(fd, buffer, sizeof buffer)) < 12 ||
            std::memcmp(buffer, "HTTP/1.1 101", 12) != 0) {
            ::_exit(1);
        }
        // The frames that came with the handshake's answer are kept, and read on from there.
        const auto* headEnd =
            static_cast<unsigned char*>(::memmem(buffer, std::size_t(got), "\r\n\r\n", 4));
        std::size_t held = headEnd == nullptr ? 0 : std::size_t(buffer + got - (headEnd + 4));
        std::memmove(buffer, buffer + got - held, held);
        for (;;) {
            std::size_t frame = 0;
            while (held - frame >= 2) {
                const unsigned char* at = buffer + frame;
                std::size_t header = 2;
                std::size_t length = at[1] & 0x7FU;
                if (length >= 126) {
                    header += length == 126 ? 2 : 8;
                    if (held - frame < header) {
                        break;
                    }
                    length = 0;
                    for (std::size_t i = 2; i < header; ++i) {
                        length = length << 8U | at[i];
                    }
                }
                if (header + length > sizeof buffer) {
                    ::_exit(1);
                }
                if (held - frame < header + length) {
                    break;
                }
                // A ping's payload is 125 bytes at most, sent back masked, as from a client,
                // with a mask of zeros.
                if ((at[0] & 0x0FU) == 0x9) {
                    unsigned char pong[6 + 125] = {0x8A,
                                                   static_cast<unsigned char>(0x80U | length)};
                    std::memcpy(pong + 6, at + header, length);
                    if (::write(fd, pong, 6 + length) < 0) {
                        ::_exit(1);
                    }
                }
                frame += header + length;
            }
            std::memmove(buffer, buffer + frame, held - frame);
            held -= frame;
            got = ::read(fd, buffer + held, sizeof buffer - held);
            if (got <= 0) {
                ::_exit(1);
            }
            held += std::size_t(got);
        }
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

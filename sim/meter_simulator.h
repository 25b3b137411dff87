// SPDX-License-Identifier: MIT
// A laser power meter on the far end of a real pseudo-terminal, for tests and for trying the
// program without a meter.
#pragma once

#include "meter_model.h"
#include "pseudo_terminal.h"
#include "sim_options.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Serves the meter's dialogue on its own thread: every reply goes out in one write as soon as the
// command's final "%" arrives. All members may be called from any thread.
class MeterSimulator {
public:
    explicit MeterSimulator(SimOptions options = {});
    ~MeterSimulator();
    MeterSimulator(const MeterSimulator&) = delete;
    MeterSimulator& operator=(const MeterSimulator&) = delete;

    // "/dev/pts/N", the device the program opens.
    std::string devicePath() const;
    // Makes dir/COM<comNumber> a symbolic link to the device, replacing what was there; the
    // destructor removes it again. Returns the link's path.
    std::filesystem::path linkAs(const std::filesystem::path& dir, int comNumber);

    // The wire as seen at the meter's end: every byte received so far, and the same bytes split
    // into complete commands, each ending in "%".
    std::string received() const;
    std::vector<std::string> commands() const;
    bool waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const;
    // Until `total` bytes have come in since the simulator started, clearReceived() or not. Each
    // command is answered as its last byte comes in, so a program that wrote `total` bytes then
    // finds every answer on the line, however slowly this thread was given the processor. A meter
    // hung up takes nothing more and is not waited for.
    bool waitForBytesReceived(std::uint64_t total, std::chrono::milliseconds timeout) const;
    void clearReceived();

    // HangUp closes the line for good: the device vanishes and nothing is answered any more.
    void setFault(SimFault fault);
    // A fixed answer to one command text (e.g. "?pw%" -> " 12.5") in place of the meter's own;
    // the command still acts on the meter, and a fault still applies to the answer.
    void scriptReply(const std::string& command, const std::string& reply);
    void clearScriptedReplies();
    // Writes bytes to the program now, in one write: split or late replies, line noise.
    void sendRaw(const std::string& bytes);

    void setLaserPower(double power);
    double cala() const;
    double calb() const;
    double offset() const;
    // What "?pw%" reports now, without the noise.
    double reading() const;

private:
    struct DelayedReply {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
    };

    void serve();
    int pollTimeoutMs() const;
    void takeBytes(std::string_view bytes);
    void answer(const std::string& command);
    void writeDueReplies();
    void writeToLine(std::string_view bytes);
    void stopServing();
    void removeLinks();
    void wake() const;
    std::size_t commandCount() const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_bytesArrived;
    PseudoTerminal m_terminal;
    int m_wakeFd = -1;
    MeterModel m_model;
    SimFault m_fault = SimFault::None;
    std::map<std::string, std::string, std::less<>> m_scriptedReplies;
    std::string m_received;
    std::string m_pendingCommand;
    std::uint64_t m_receivedTotal = 0;
    std::deque<DelayedReply> m_delayedReplies;
    std::vector<std::filesystem::path> m_links;
    bool m_stopping = false;
    std::thread m_thread;
};

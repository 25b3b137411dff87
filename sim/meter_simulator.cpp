// SPDX-License-Identifier: MIT
// A laser power meter on the far end of a real pseudo-terminal.
#include "meter_simulator.h"

#include "fault_replies.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {
// Longer than the program's longest read (180 ms), so a late answer is taken by the read after.
constexpr std::chrono::milliseconds kLateReplyDelay{250};
} // namespace

// The thread starts last, when the wake descriptor it polls exists. If eventfd fails, the
// constructor throws with no thread running.
MeterSimulator::MeterSimulator(SimOptions options) : m_model(std::move(options)) {
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd for the simulated meter");
    }
    m_thread = std::thread([this] { serve(); });
}

// The thread must have ended before its wake descriptor is closed. With it joined, removeLinks can
// go through m_links without the mutex.
MeterSimulator::~MeterSimulator() {
    stopServing();
    removeLinks();
    ::close(m_wakeFd);
}

void MeterSimulator::removeLinks() {
    for (const auto& link : m_links) {
        // Another simulator may have taken the name over since; its link is not ours to remove.
        std::error_code error;
        if (std::filesystem::read_symlink(link, error) == devicePath() && !error) {
            std::filesystem::remove(link, error);
        }
    }
}

std::string MeterSimulator::devicePath() const {
    return m_terminal.slavePath();
}

std::filesystem::path MeterSimulator::linkAs(const std::filesystem::path& dir, int comNumber) {
    if (comNumber < 1) {
        throw std::invalid_argument("COM port numbers start at 1");
    }
    const std::filesystem::path link = dir / ("COM" + std::to_string(comNumber));
    // create_symlink fails on a name that exists, so the old entry goes first. For a moment the
    // name is absent.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(devicePath(), link);
    std::lock_guard lock(m_mutex);
    // Linking the same name again replaces the link on disk but keeps a single entry for removal.
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end()) {
        m_links.push_back(link);
    }
    return link;
}

std::string MeterSimulator::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

// Bytes after the last "%" are left out: "?pw%?ca" gives only "?pw%".
std::vector<std::string> MeterSimulator::commands() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> commands;
    std::size_t start = 0;
    for (std::size_t end = m_received.find('%'); end != std::string::npos;
         end = m_received.find('%', start)) {
        commands.push_back(m_received.substr(start, end + 1 - start));
        start = end + 1;
    }
    return commands;
}

// The count covers what m_received still holds, so commands removed by clearReceived() no longer
// count. False means the timeout passed first.
bool MeterSimulator::waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_bytesArrived.wait_for(lock, timeout, [&] { return commandCount() >= count; });
}

bool MeterSimulator::waitForBytesReceived(std::uint64_t total,
                                          std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // Stopping also satisfies the wait, so true does not prove that `total` bytes came in.
    return m_bytesArrived.wait_for(lock, timeout,
                                   [&] { return m_receivedTotal >= total || m_stopping; });
}

void MeterSimulator::clearReceived() {
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

void MeterSimulator::setFault(SimFault fault) {
    // Stop the thread before taking the mutex: stopServing locks it too, and the thread needs it
    // to finish, so joining under the lock would deadlock. The terminal is closed only when the
    // thread no longer polls it. m_stopping is never reset, so a later fault does not restart the
    // service.
    if (fault == SimFault::HangUp) {
        stopServing();
    }
    std::lock_guard lock(m_mutex);
    m_fault = fault;
    if (fault == SimFault::HangUp) {
        m_delayedReplies.clear();
        // The device's name goes with it, as an unplugged adapter's does: the pseudo-terminal's
        // number is soon another's, and a program looking for its meter there would talk to a
        // stranger.
        removeLinks();
        m_terminal.close();
    }
}

void MeterSimulator::scriptReply(const std::string& command, const std::string& reply) {
    std::lock_guard lock(m_mutex);
    // The key has to include the final "%", as answer() looks up the whole command text. A second
    // script for the same command replaces the first.
    m_scriptedReplies[command] = reply;
}

void MeterSimulator::clearScriptedReplies() {
    std::lock_guard lock(m_mutex);
    m_scriptedReplies.clear();
}

void MeterSimulator::sendRaw(const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    writeToLine(bytes);
}

void MeterSimulator::setLaserPower(double power) {
    std::lock_guard lock(m_mutex);
    m_model.setLaserPower(power);
}

double MeterSimulator::cala() const {
    std::lock_guard lock(m_mutex);
    return m_model.cala();
}

double MeterSimulator::calb() const {
    std::lock_guard lock(m_mutex);
    return m_model.calb();
}

double MeterSimulator::offset() const {
    std::lock_guard lock(m_mutex);
    return m_model.offset();
}

double MeterSimulator::reading() const {
    std::lock_guard lock(m_mutex);
    return m_model.reading();
}

// Each round takes the poll timeout under the mutex, waits without it so other threads can use the
// simulator, then handles the incoming bytes and sends the delayed replies that are due.
void MeterSimulator::serve() {
    std::array<char, 256> buffer{};
    bool lineUsable = true;
    for (;;) {
        int timeoutMs = -1;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                return;
            }
            timeoutMs = pollTimeoutMs();
        }
        // The master end only reports a hang-up if no slave is open, which the terminal prevents;
        // should it happen all the same, stop watching it rather than spin on it.
        std::array<pollfd, 2> watched{
            {{m_wakeFd, POLLIN, 0}, {lineUsable ? m_terminal.masterFd() : -1, POLLIN, 0}}};
        // After a failed poll, for instance one interrupted by a signal, the revents fields mean
        // nothing, so the round starts again with a fresh timeout.
        if (poll(watched.data(), watched.size(), timeoutMs) < 0) {
            continue;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            std::uint64_t wakeCount = 0;
            // Reading resets the eventfd counter; left as it is, it would make every later poll
            // return at once.
            [[maybe_unused]] const ssize_t drained = ::read(m_wakeFd, &wakeCount, sizeof wakeCount);
        }
        if ((watched[1].revents & POLLIN) != 0) {
            ssize_t count = 0;
            // The line is emptied before the next poll. Locking anew for each chunk of at most 256
            // bytes lets other threads in between.
            while ((count = ::read(m_terminal.masterFd(), buffer.data(), buffer.size())) > 0) {
                std::lock_guard lock(m_mutex);
                takeBytes(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
            }
        } else if ((watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            // From the next round poll is given -1 for the line, which it ignores, so only the
            // wake descriptor and delayed replies are served.
            lineUsable = false;
        }
        std::lock_guard lock(m_mutex);
        writeDueReplies();
    }
}

// The caller holds the mutex. Every reply has the same delay, so the front one is due first.
// Rounding up matters: 0.4 ms cut to 0 would make the loop spin until the reply is due. An overdue
// reply gives 0, and an empty queue gives -1, which waits without limit.
int MeterSimulator::pollTimeoutMs() const {
    if (m_delayedReplies.empty()) {
        return -1;
    }
    const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(
        m_delayedReplies.front().due - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(untilDue.count(), 0));
}

// The caller holds the mutex. m_pendingCommand outlives the call, so "?p" followed by "w%" in a
// later read is answered as "?pw%". Waiters are notified after the answers are handled, and the
// held lock keeps them from seeing the new byte count earlier.
void MeterSimulator::takeBytes(std::string_view bytes) {
    m_receivedTotal += bytes.size();
    for (const char byte : bytes) {
        m_received.push_back(byte);
        m_pendingCommand.push_back(byte);
        if (byte == '%') {
            answer(m_pendingCommand);
            m_pendingCommand.clear();
        }
    }
    m_bytesArrived.notify_all();
}

// The model is asked first even when a script replaces its answer, because asking is what changes
// its parameters. A script can also give an answer to a command the model leaves silent, such as
// "zero%".
void MeterSimulator::answer(const std::string& command) {
    auto reply = m_model.respond(command);
    if (const auto scripted = m_scriptedReplies.find(command);
        scripted != m_scriptedReplies.end()) {
        reply = scripted->second;
    }
    if (!reply) {
        return;
    }
    auto bytes = faultyReply(m_fault, command, std::move(*reply));
    if (!bytes) {
        return;
    }
    if (m_fault == SimFault::Late) {
        // No wake is needed, as this runs on the service thread, which works out its timeout again
        // before the next poll. Ending the Late fault does not drop queued replies, so a newer
        // answer can overtake them.
        m_delayedReplies.push_back({std::chrono::steady_clock::now() + kLateReplyDelay, *bytes});
    } else {
        writeToLine(*bytes);
    }
}

void MeterSimulator::writeDueReplies() {
    const auto now = std::chrono::steady_clock::now();
    while (!m_delayedReplies.empty() && m_delayedReplies.front().due <= now) {
        writeToLine(m_delayedReplies.front().bytes);
        m_delayedReplies.pop_front();
    }
}

// Callers hold the mutex, which keeps sendRaw from writing while the service thread answers or
// closes the line.
void MeterSimulator::writeToLine(std::string_view bytes) {
    if (!m_terminal.isOpen()) {
        return;
    }
    // A program that stopped reading lets the line's buffer fill up; what does not fit is lost, as
    // a real meter's answers are lost on a line nobody reads.
    [[maybe_unused]] const ssize_t written =
        ::write(m_terminal.masterFd(), bytes.data(), bytes.size());
}

// Call this without the mutex held. Setting the flag under it keeps a waiter from missing the
// notification between its check and its sleep. wake() ends a poll that may have no timeout. After
// a HangUp the destructor comes here again, and joinable() skips the second join.
void MeterSimulator::stopServing() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_bytesArrived.notify_all();
    wake();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void MeterSimulator::wake() const {
    const std::uint64_t one = 1;
    // An eventfd takes a whole 8-byte integer. Its counter stays set until read, so a wake sent
    // just before the thread enters poll is not lost.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

std::size_t MeterSimulator::commandCount() const {
    return static_cast<std::size_t>(std::count(m_received.begin(), m_received.end(), '%'));
}

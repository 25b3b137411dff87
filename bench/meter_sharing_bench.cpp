// SPDX-License-Identifier: MIT
// What serving a held meter to other programs costs the holder and its clients: the time from the
// holder accepting a reading to a client having it (a joined meter in the holder's own process,
// and `laserpower watch` printing it), the holder's CPU share with 20 clients against one, and
// its resident memory while a client that never reads is queued for until it is dropped.
// Usage: meter_sharing_bench [SECONDS] [READINGS]
//   SECONDS (default 20) for each CPU measurement and for the never-reading client's run;
//   READINGS (default 100, one every 0.4 s) for the times to a client.
#include "event_loop_waits.h"
#include "laserpower_process.h"
#include "meter_server.h"
#include "meter_sim_process.h"
#include "private_state_folder.h"
#include "process_figures.h"
#include "serial_meter.h"
#include "shared_meter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

constexpr double kMedianTargetMs = 2.0;
constexpr double kWorstTargetMs = 10.0;
constexpr double kExtraCpuTargetPct = 1.0;
constexpr int kManyClients = 20;
// Readings fed to the server besides the meter's, so that a client that never reads reaches its
// bound within seconds rather than the hours the meter's own 250 bytes a second would take.
constexpr int kExtraReadingsPerSecond = 2000;
constexpr int kExtraReadingsEvery10Ms = kExtraReadingsPerSecond / 100;

// One reading and when this process saw it.
struct Stamp {
    double power = 0.0;
    SteadyTime at;
};

// Notes when each accepted reading reached a meter's listeners.
class ReadingStamps final : public Meter::Listener {
public:
    explicit ReadingStamps(Meter& meter) : m_meter(&meter) { meter.subscribe(*this); }
    ~ReadingStamps() override { stop(); }
    ReadingStamps(const ReadingStamps&) = delete;
    ReadingStamps& operator=(const ReadingStamps&) = delete;

    void stop() {
        if (m_meter) {
            m_meter->unsubscribe(*this);
            m_meter = nullptr;
        }
    }
    const std::vector<Stamp>& stamps() const { return m_stamps; }

    void heard(const MeterReport& report) override {
        if (const auto* reading = std::get_if<ReadingEvent>(&report.event)) {
            m_stamps.push_back({reading->power, std::chrono::steady_clock::now()});
        }
    }

private:
    Meter* m_meter = nullptr;
    std::vector<Stamp> m_stamps;
};

// The laserpower that holds COM1: its meter ticked by a timer at the meter's own pace and served
// on its socket. Readings are stamped before the server sends them on.
class Holder {
public:
    explicit Holder(const QString& portsDir)
        : m_meter(m_clock, PortMap::fromDirectory(portsDir),
                  requesterNameFor("meter_sharing_bench")),
          m_accepted(m_meter), m_server(m_meter, [this](const std::string& line) {
              m_log.push_back({line, std::chrono::steady_clock::now()});
          }) {
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { m_meter.tick(); });
    }

    // Opens COM1 and serves it; false with the reason on standard error when it cannot.
    bool open() {
        const PortOpening opening = m_meter.open(1);
        if (!opening.device || opening.access.result != PortAccess::Result::Free) {
            std::fprintf(stderr, "the simulated meter on COM1 could not be opened\n");
            return false;
        }
        try {
            m_server.listen(holderSocketAddress(opening.device->devicePath));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "the meter cannot be served: %s\n", error.what());
            return false;
        }
        m_ticks.start(m_meter.tickInterval());
        m_meter.tick();
        return true;
    }

    SerialMeter& meter() { return m_meter; }
    MeterServer& server() { return m_server; }
    ReadingStamps& accepted() { return m_accepted; }
    std::int64_t wallTimeMs() const { return m_clock.wallTimeMs(); }

    struct LogLine {
        std::string text;
        SteadyTime at;
    };
    const std::vector<LogLine>& log() const { return m_log; }

private:
    SteadyClock m_clock;
    // Before the server, which writes to it.
    std::vector<LogLine> m_log;
    SerialMeter m_meter;
    ReadingStamps m_accepted;
    MeterServer m_server;
    QTimer m_ticks;
};

// For each reading a client had, the milliseconds since the holder accepted it. Readings reach a
// client in the holder's order, so each is matched to the next accepted one of the same value;
// those accepted before the client joined are passed over.
std::vector<double> latenciesMs(const std::vector<Stamp>& accepted,
                                const std::vector<Stamp>& received) {
    std::vector<double> ms;
    auto next = accepted.begin();
    for (const Stamp& got : received) {
        const auto match = std::find_if(next, accepted.end(),
                                        [&](const Stamp& sent) { return sent.power == got.power; });
        if (match == accepted.end()) {
            continue;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(got.at - match->at).count());
        next = match + 1;
    }
    return ms;
}

void printLatencies(const char* client, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("  %-38s none measured\n", client);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("  %-38s median %.2f ms, worst %.2f ms of %zu (median/target %.2f, "
                "worst/target %.2f)\n",
                client, median, ms.back(), ms.size(), median / kMedianTargetMs,
                ms.back() / kWorstTargetMs);
}

// `laserpower watch --format jsonl` joined to the holder, each reading it prints stamped when its
// line reaches this process.
class Watch {
public:
    explicit Watch(const QString& portsDir)
        : m_watch(portsDir,
                  {QStringLiteral("watch"), QStringLiteral("--format"), QStringLiteral("jsonl")},
                  QProcess::ForwardedErrorChannel) {
        QObject::connect(&m_watch.process(), &QProcess::readyReadStandardOutput,
                         [this] { take(); });
    }

    const std::vector<Stamp>& stamps() const { return m_stamps; }

private:
    void take() {
        const SteadyTime at = std::chrono::steady_clock::now();
        QProcess& process = m_watch.process();
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            static constexpr std::string_view kPower = "\"power\":";
            const qsizetype position = line.indexOf(kPower.data());
            double power = 0.0;
            if (position >= 0 &&
                std::from_chars(line.constData() + position + qsizetype(kPower.size()),
                                line.constData() + line.size(), power)
                        .ec == std::errc()) {
                m_stamps.push_back({power, at});
            }
        }
    }

    LaserpowerProcess m_watch;
    std::vector<Stamp> m_stamps;
};

void measureLatencies(Holder& holder, const QString& portsDir, int readings) {
    SharedMeter joined(holder.server().socketPath(), 1,
                       requesterNameFor("meter_sharing_bench client").name);
    ReadingStamps joinedStamps(joined);
    const Watch watch(portsDir);
    if (!runUntil([&] { return holder.server().clientCount() == 2 && joined.joined(); }, 10'000)) {
        std::printf("reading to a client: the clients did not join\n");
        return;
    }
    const auto wanted = static_cast<std::size_t>(readings);
    runUntil(
        [&] { return watch.stamps().size() >= wanted && joinedStamps.stamps().size() >= wanted; },
        readings * 600 + 10'000);
    const std::vector<double> inProcess =
        latenciesMs(holder.accepted().stamps(), joinedStamps.stamps());
    const std::vector<double> program = latenciesMs(holder.accepted().stamps(), watch.stamps());
    std::printf("reading accepted by the holder to a client having it, both clients at once "
                "(target: median <= %.0f ms, worst <= %.0f ms):\n",
                kMedianTargetMs, kWorstTargetMs);
    printLatencies("joined meter in the holder's process:", inProcess);
    printLatencies("laserpower watch, line printed:", program);
}

// Clients in processes of their own, forked from this one: each connects to the holder's socket
// and reads and discards what it says, or never reads at all. They end with this process.
class ForkedClients {
public:
    explicit ForkedClients(const QString& socketPath) {
        const QByteArray path = socketPath.toLocal8Bit();
        m_address.sun_family = AF_UNIX;
        std::memcpy(m_address.sun_path, path.constData(),
                    std::min(sizeof m_address.sun_path - 1, std::size_t(path.size())));
    }
    ~ForkedClients() { endAll(); }
    ForkedClients(const ForkedClients&) = delete;
    ForkedClients& operator=(const ForkedClients&) = delete;

    void start(bool reads) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            beClient(reads);
        }
        if (pid > 0) {
            m_pids.push_back(pid);
        }
    }

    void endAll() {
        for (const pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        m_pids.clear();
    }

private:
    // Only system calls from here: the fork has the bench's other threads' locks in any state.
    [[noreturn]] void beClient(bool reads) const {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 ||
            ::connect(fd, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address) != 0) {
            ::_exit(1);
        }
        static char buffer[64 * 1024];
        while (reads) {
            if (::read(fd, buffer, sizeof buffer) <= 0) {
                ::_exit(0);
            }
        }
        for (;;) {
            ::pause();
        }
    }

    sockaddr_un m_address{};
    std::vector<pid_t> m_pids;
};

// The holder's CPU share of one core over `seconds` with `clients` reading clients joined.
double holderCpuPct(Holder& holder, int clients, int seconds) {
    ForkedClients readers(holder.server().socketPath());
    for (int i = 0; i < clients; ++i) {
        readers.start(true);
    }
    if (!runUntil([&] { return holder.server().clientCount() == std::size_t(clients); }, 10'000)) {
        std::fprintf(stderr, "only %zu of %d clients joined\n", holder.server().clientCount(),
                     clients);
    }
    // Their joining and hellos are not part of the steady cost.
    runFor(1000);
    const double cpuBefore = ownCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double pct = 100.0 * (ownCpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0);
    readers.endAll();
    runUntil([&] { return holder.server().clientCount() == 0; }, 5000);
    return pct;
}

void measureCpu(Holder& holder, int seconds) {
    const double one = holderCpuPct(holder, 1, seconds);
    const double many = holderCpuPct(holder, kManyClients, seconds);
    std::printf("the holder's CPU over %d s each, clients in their own processes:\n", seconds);
    std::printf("  1 client:   %.3f %% of one core\n", one);
    std::printf("  %d clients: %.3f %% of one core\n", kManyClients, many);
    std::printf("  %d against 1: %+.3f %% of one core (target <= %.0f %%), ratio %.2f\n",
                kManyClients, many - one, kExtraCpuTargetPct, one > 0.0 ? many / one : 0.0);
}

void measureStuckClient(Holder& holder, int seconds) {
    ForkedClients clients(holder.server().socketPath());
    clients.start(false);
    clients.start(true);
    if (!runUntil([&] { return holder.server().clientCount() == 2; }, 10'000)) {
        std::fprintf(stderr, "the never-reading and the reading client did not join\n");
        return;
    }
    const SteadyTime started = std::chrono::steady_clock::now();
    const std::size_t logBefore = holder.log().size();
    QTimer extraReadings;
    QObject::connect(&extraReadings, &QTimer::timeout, [&] {
        for (int i = 0; i < kExtraReadingsEvery10Ms; ++i) {
            holder.server().heard({"COM1", ReadingEvent{200.0 + i * 0.001, holder.wallTimeMs()}});
        }
    });
    extraReadings.start(10);
    std::vector<long> samplesKiB{residentKiB(::getpid())};
    QTimer sampling;
    QObject::connect(&sampling, &QTimer::timeout,
                     [&] { samplesKiB.push_back(residentKiB(::getpid())); });
    sampling.start(1000);
    runFor(seconds * 1000);
    sampling.stop();
    extraReadings.stop();

    std::printf("the holder's memory over %d s, one client never reading and one reading, the "
                "meter's readings and %d more a second sent:\n",
                seconds, kExtraReadingsPerSecond);
    bool dropped = false;
    for (std::size_t i = logBefore; i < holder.log().size(); ++i) {
        const Holder::LogLine& line = holder.log()[i];
        if (line.text.rfind("Dropped", 0) == 0) {
            dropped = true;
            std::printf("  after %.1f s: %s\n",
                        std::chrono::duration<double>(line.at - started).count(),
                        line.text.c_str());
        }
    }
    if (!dropped) {
        std::printf("  the never-reading client was not dropped within %d s\n", seconds);
    }
    std::printf("  resident MiB each second:");
    for (const long kiB : samplesKiB) {
        std::printf(" %.1f", double(kiB) / 1024.0);
    }
    const long maxKiB = *std::max_element(samplesKiB.begin(), samplesKiB.end());
    std::printf("\n  first %.2f MiB, max %.2f MiB, last %.2f MiB: max above first %.2f MiB "
                "(a client's queue is bounded at %.0f MiB)\n",
                double(samplesKiB.front()) / 1024.0, double(maxKiB) / 1024.0,
                double(samplesKiB.back()) / 1024.0, double(maxKiB - samplesKiB.front()) / 1024.0,
                double(MeterServer::kClientQueueLimit) / (1024.0 * 1024.0));
}

double loadAverage() {
    std::ifstream load("/proc/loadavg");
    double oneMinute = 0.0;
    load >> oneMinute;
    return oneMinute;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int seconds = std::max(argc > 1 ? std::atoi(argv[1]) : 20, 1);
    const int readings = std::max(argc > 2 ? std::atoi(argv[2]) : 100, 1);
    // A client that goes away is the holder's to notice, not a signal that ends it.
    std::signal(SIGPIPE, SIG_IGN);
    const PrivateStateFolder stateFolder;
    QTemporaryDir portsDir;

    // Out of the holder's process, so that the holder's CPU and memory are its own.
    const MeterSimProcess simulator(portsDir.path());

    Holder holder(portsDir.path());
    if (!holder.open()) {
        return 1;
    }
    std::printf("machine load (1-minute average) at the start: %.2f on %ld cores\n", loadAverage(),
                ::sysconf(_SC_NPROCESSORS_ONLN));
    measureLatencies(holder, portsDir.path(), readings);
    holder.accepted().stop();
    measureCpu(holder, seconds);
    measureStuckClient(holder, seconds);
    std::printf("machine load (1-minute average) at the end: %.2f\n", loadAverage());
    return 0;
}

// SPDX-License-Identifier: MIT
// The command line's figures against a simulated meter on a pseudo-terminal: the time from
// `laserpower read` started to its reading printed, and for `laserpower watch` its CPU share, its
// resident memory after one minute and at the end, with the meter going silent and then
// unplugged once a minute, and how fast each reading comes back after the meter does.
// Usage: cli_bench [SECONDS]   (watch runs for SECONDS, at least 120; 600 gives 10 minutes)
#include "laserpower_environment.h"
#include "meter_simulator.h"
#include "private_state_folder.h"
#include "process_figures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

void printSpread(const char* what, std::vector<double> ms, double targetMs) {
    if (ms.empty()) {
        std::printf("%s: none measured\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.0f ms, worst %.0f ms of %zu (target <= %.0f ms, worst/target %.2f)\n",
                what, ms[ms.size() / 2], ms.back(), ms.size(), targetMs, ms.back() / targetMs);
}

// From the program started to its reading on standard output, in ms.
double readLatencyMs(const QString& portsDir) {
    QProcess read;
    read.setProcessEnvironment(laserpowerEnvironment(portsDir));
    QElapsedTimer timer;
    timer.start();
    read.start(QStringLiteral(LASERPOWER_PROGRAM), {QStringLiteral("read")});
    while (!read.canReadLine() && timer.elapsed() < 10'000) {
        read.waitForReadyRead(1);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    read.waitForFinished(5000);
    return read.exitCode() == 0 ? ms : -1.0;
}

// The watching program and the lines it has printed so far.
class Watch {
public:
    explicit Watch(const QString& portsDir) {
        m_process.setProcessEnvironment(laserpowerEnvironment(portsDir));
        m_process.start(
            QStringLiteral(LASERPOWER_PROGRAM),
            {QStringLiteral("watch"), QStringLiteral("--format"), QStringLiteral("jsonl")});
        m_process.waitForStarted(5000);
    }
    ~Watch() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    qint64 pid() const { return m_process.processId(); }

    // Reads what came for `ms`; the number of lines so far.
    int pump(int ms) {
        QElapsedTimer timer;
        timer.start();
        do {
            m_process.waitForReadyRead(
                std::max<int>(1, std::min<int>(50, ms - int(timer.elapsed()))));
            while (m_process.canReadLine()) {
                m_process.readLine();
                ++m_lines;
            }
        } while (timer.elapsed() < ms);
        return m_lines;
    }

    // Milliseconds until the next line, at most `limitMs`.
    double msToNextLine(int limitMs) {
        QElapsedTimer timer;
        timer.start();
        const int before = m_lines;
        while (m_lines == before && timer.elapsed() < limitMs) {
            m_process.waitForReadyRead(1);
            while (m_process.canReadLine()) {
                m_process.readLine();
                ++m_lines;
            }
        }
        return double(timer.nsecsElapsed()) / 1e6;
    }

private:
    QProcess m_process;
    int m_lines = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int seconds = std::max(argc > 1 ? std::atoi(argv[1]) : 120, 120);
    const PrivateStateFolder stateFolder;
    QTemporaryDir portsDir;

    auto meter = std::make_unique<MeterSimulator>();
    meter->linkAs(portsDir.path().toStdString(), 1);

    std::vector<double> latencies;
    for (int i = 0; i < 10; ++i) {
        const double ms = readLatencyMs(portsDir.path());
        if (ms < 0) {
            std::fprintf(stderr, "laserpower read failed\n");
            return 1;
        }
        latencies.push_back(ms);
    }
    printSpread("laserpower read, started to reading printed", latencies, 1000.0);

    Watch watch(portsDir.path());
    watch.pump(2000);
    const double cpuBefore = processCpuSeconds(watch.pid());
    QElapsedTimer wall;
    wall.start();
    const long startKiB = residentKiB(watch.pid());
    long afterOneMinuteKiB = -1;
    std::vector<double> silentRecoveries;
    std::vector<double> unpluggedRecoveries;
    const int minutes = (seconds + 59) / 60;
    for (int minute = 1; minute <= minutes; ++minute) {
        // 15 s answering, 10 s silent, 10 s answering, 5 s unplugged, then answering.
        watch.pump(15'000);
        meter->setFault(SimFault::Silent);
        watch.pump(10'000);
        meter->setFault(SimFault::None);
        silentRecoveries.push_back(watch.msToNextLine(10'000));
        watch.pump(10'000);
        meter.reset();
        watch.pump(5'000);
        meter = std::make_unique<MeterSimulator>();
        meter->linkAs(portsDir.path().toStdString(), 1);
        unpluggedRecoveries.push_back(watch.msToNextLine(10'000));
        const int rest = std::max<int>(0, minute * 60'000 - int(wall.elapsed()));
        const int lines = watch.pump(rest);
        if (minute == 1) {
            afterOneMinuteKiB = residentKiB(watch.pid());
            std::printf("after 1 minute: %d lines, resident %.2f MiB (%.2f MiB at the start)\n",
                        lines, afterOneMinuteKiB / 1024.0, startKiB / 1024.0);
        }
    }
    const double wallSeconds = double(wall.elapsed()) / 1000.0;
    const double cpu = processCpuSeconds(watch.pid()) - cpuBefore;
    const long endKiB = residentKiB(watch.pid());
    std::printf("laserpower watch for %.0f s (%d minutes, the bench's duration%s): CPU %.2f s, "
                "%.3f %% of one core (target <= 1 %%)\n",
                wallSeconds, minutes, minutes == 10 ? "" : "; 10 minutes with scripts/bench 600",
                cpu, 100.0 * cpu / wallSeconds);
    std::printf("resident after %d minutes %.2f MiB, growth since minute 1 %.3f MiB (target <= 1 "
                "MiB)\n",
                minutes, endKiB / 1024.0, (endKiB - afterOneMinuteKiB) / 1024.0);
    printSpread("reading again after a silent meter answers", silentRecoveries, 2500.0);
    printSpread("reading again after an unplugged meter is back", unpluggedRecoveries, 2500.0);
    return 0;
}

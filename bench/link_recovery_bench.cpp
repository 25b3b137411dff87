// SPDX-License-Identifier: MIT
// How fast a lost meter comes back, under the real event loop and timer: from the meter
// answering again to the first reading shown, from an unplugged device being linked again to the
// first reading, and the processor time spent while the meter is lost and while it is unplugged.
#include "connected_window.h"
#include "meter_simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// Runs the event loop until the condition holds or the limit passes; milliseconds it took.
double runUntil(const std::function<bool()>& condition, int limitMs = 20'000) {
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || elapsed.elapsed() > limitMs) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return double(elapsed.nsecsElapsed()) / 1e6;
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Processor time of the window's thread over the given wall time, in % of one core.
double cpuPercentOver(int ms) {
    const double before = threadCpuSeconds();
    runFor(ms);
    return 100.0 * (threadCpuSeconds() - before) / (ms / 1000.0);
}

void printSpread(const char* what, std::vector<double> ms, double targetMs) {
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.0f ms, worst %.0f ms of %zu (target <= %.0f ms, worst/target %.2f)\n",
                what, ms[ms.size() / 2], ms.back(), ms.size(), targetMs, ms.back() / targetMs);
}

} // namespace

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    QTemporaryDir portsDir;
    auto meter = std::make_unique<MeterSimulator>(SimOptions::deterministic());
    meter->linkAs(portsDir.path().toStdString(), 1);

    ConnectedWindow window(portsDir.path());
    TForm1& form = window.form();
    if (!window.connected()) {
        std::fprintf(stderr, "the simulated meter could not be opened\n");
        return 1;
    }
    const auto readingShown = [&] { return form.Edit3->text().startsWith(QStringLiteral(" P=")); };
    const auto lost = [&] { return form.Edit3->text() == QStringLiteral(" No Connection "); };
    runUntil(readingShown);

    // Loses the meter `times` times and brings it back at moments spread over the probing period;
    // the times to the first reading, and the CPU share while the meter was lost the first time.
    const auto comebacks = [&](int times, const std::function<void()>& lose,
                               const std::function<void()>& bringBack, double& cpuWhileLost) {
        std::vector<double> ms;
        for (int i = 0; i < times; ++i) {
            lose();
            runUntil(lost);
            if (i == 0) {
                cpuWhileLost = cpuPercentOver(10'000);
            }
            runFor(300 + 137 * i);
            bringBack();
            ms.push_back(runUntil(readingShown));
        }
        return ms;
    };
    double lostCpu = 0.0;
    const std::vector<double> answering = comebacks(
        8, [&] { meter->setFault(SimFault::Silent); }, [&] { meter->setFault(SimFault::None); },
        lostCpu);
    // The device vanishes and another one is linked as the same port.
    double unpluggedCpu = 0.0;
    const std::vector<double> replugged = comebacks(
        5, [&] { meter->setFault(SimFault::HangUp); },
        [&] {
            meter = std::make_unique<MeterSimulator>(SimOptions::deterministic());
            meter->linkAs(portsDir.path().toStdString(), 1);
        },
        unpluggedCpu);

    printSpread("meter answers again -> reading shown", answering, 1500);
    printSpread("device linked again -> reading shown", replugged, 2500);
    std::printf("CPU while lost (probing): %.2f %% of one core; while unplugged: %.2f %% "
                "(target <= 1 %%)\n",
                lostCpu, unpluggedCpu);
    return 0;
}

// SPDX-License-Identifier: MIT
// The window with a bench of 4 meters and the ratio of two against the window with 1 meter, one
// after the other in one run: each meter simulated in a process of its own on a pseudo-terminal
// and read at its own pace by its own timer, the window shown and its event loop running for
// real. For each, the CPU over wall time for SECONDS (default 30) at rest, then for SECONDS
// recording a run at interval 0 (each reading of the first meter a row, every meter and the
// ratio recorded, journaled and drawn), and the longest single event dispatch of each, without
// the time other programs held the processor. Exits 1 when 4 meters at their pace, at rest, take
// more than 1 % of a core or hold the event loop more than 5 ms at once. While recording, the
// longest dispatch is told beside them without a target (event_loop_stall_bench holds it to
// its target): each row redraws the chart.
// Usage: meters_window_bench [SECONDS]
#include "connected_window.h"
#include "meter_sim_process.h"
#include "process_figures.h"
#include "recording_window.h"
#include "timed_application.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kBenchMeters = 4;
constexpr double kIdleCpuTargetPercent = 1.0;
constexpr double kStallTargetMs = 5.0;

struct Figures {
    double cpuPercent = 0.0;
    double longestDispatchMs = 0.0;
};

// What the window costs while its event loop runs for `seconds`.
Figures measure(TimedApplication& application, int seconds) {
    const double cpuBefore = ownCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const double longest = application.longestDispatchMs(seconds);
    const double cpu = ownCpuSeconds() - cpuBefore;
    return {100.0 * cpu / (double(wall.elapsed()) / 1000.0), longest};
}

struct WindowFigures {
    Figures idle;
    Figures recording;
    std::int64_t rows = 0;
    std::int64_t missed = 0;
};

// The window on COM1 of the folder with COM2.. added up to `meters`, COM2/COM1 when there are
// two or more, at rest and then recording.
WindowFigures windowFigures(TimedApplication& application, const QString& portsDir,
                            std::size_t meters, int seconds) {
    ConnectedWindow window(portsDir);
    TForm1& form = window.form();
    if (!window.connected()) {
        benchFailed("the simulated meter could not be opened");
    }
    form.show();
    addBenchMeters(form, meters);
    // The window's first layout and chart drawing happen once, at start, not while it reads.
    application.longestDispatchMs(1);

    WindowFigures figures;
    figures.idle = measure(application, seconds);
    startRunAtIntervalZero(form);
    figures.recording = measure(application, seconds);
    form.Stop1->Click();
    figures.rows = form.Recorder.points().count();
    for (std::size_t meter = 0; meter < meters; ++meter) {
        figures.missed += form.Recorder.missedPoints(meter);
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    TimedApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    QTemporaryDir portsDir;
    std::vector<std::unique_ptr<MeterSimProcess>> simulators;
    for (std::size_t port = 1; port <= kBenchMeters; ++port) {
        // The second reads in W, so that the ratio converts units as a real bench's would.
        simulators.push_back(std::make_unique<MeterSimProcess>(
            portsDir.path(), int(port), port == 2 ? QStringLiteral("W") : QStringLiteral("mW")));
    }
    const WindowFigures one = windowFigures(application, portsDir.path(), 1, seconds);
    const WindowFigures four = windowFigures(application, portsDir.path(), kBenchMeters, seconds);

    const bool cpuMet = four.idle.cpuPercent <= kIdleCpuTargetPercent;
    std::printf("at rest, %d s: CPU 1 meter %.2f %%, 4 meters and a ratio %.2f %% of one core; "
                "4 against 1: %.2f (target <= %.0f %% with 4 meters): %s\n",
                seconds, one.idle.cpuPercent, four.idle.cpuPercent,
                four.idle.cpuPercent / one.idle.cpuPercent, kIdleCpuTargetPercent,
                cpuMet ? "met" : "MISSED");
    std::printf("recording at interval 0, %d s: CPU 1 meter %.2f %%, 4 meters and a ratio %.2f %% "
                "of one core; 4 against 1: %.2f (rows recorded %lld and %lld, cells missed %lld "
                "and %lld)\n",
                seconds, one.recording.cpuPercent, four.recording.cpuPercent,
                four.recording.cpuPercent / one.recording.cpuPercent,
                static_cast<long long>(one.rows), static_cast<long long>(four.rows),
                static_cast<long long>(one.missed), static_cast<long long>(four.missed));
    const bool stallMet = four.idle.longestDispatchMs <= kStallTargetMs;
    std::printf("longest time away from the event loop at rest: 1 meter %.1f ms, 4 meters and a "
                "ratio %.1f ms; 4 against 1: %.2f (target <= %.0f ms with 4 meters): %s\n",
                one.idle.longestDispatchMs, four.idle.longestDispatchMs,
                four.idle.longestDispatchMs / one.idle.longestDispatchMs, kStallTargetMs,
                stallMet ? "met" : "MISSED");
    std::printf("longest time away from the event loop recording: 1 meter %.1f ms, 4 meters and a "
                "ratio %.1f ms; 4 against 1: %.2f (no target)\n",
                one.recording.longestDispatchMs, four.recording.longestDispatchMs,
                four.recording.longestDispatchMs / one.recording.longestDispatchMs);
    return cpuMet && stallMet ? 0 : 1;
}

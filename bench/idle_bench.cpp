// SPDX-License-Identifier: MIT
// The program's cost at rest: CPU time over wall time while it polls a simulated meter (in its
// own process) for SECONDS (default 30), then the peak resident memory once a 1,000,000-point
// run has been recorded.
// Usage: idle_bench [SECONDS]
#include "connected_window.h"
#include "meter_sim_process.h"
#include "process_figures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;

    QTemporaryDir portsDir;
    const MeterSimProcess meter(portsDir.path());

    ConnectedWindow window(portsDir.path());
    TForm1& form = window.form();
    if (!window.connected()) {
        std::fprintf(stderr, "the simulated meter could not be opened\n");
        return 1;
    }

    const double cpuBefore = ownCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &qtApplication, &QApplication::quit);
    QApplication::exec();
    const double cpu = ownCpuSeconds() - cpuBefore;
    const double wallSeconds = double(wall.elapsed()) / 1000.0;
    std::printf(
        "polling for %.1f s: CPU %.3f s, %.2f %% of one core (target <= 1 %%), reading %s\n",
        wallSeconds, cpu, 100.0 * cpu / wallSeconds, qPrintable(form.Edit3->text()));

    form.meterBench().setTicking(false);
    form.Edit2->setText(QStringLiteral("0"));
    form.Edit7->setText(QStringLiteral("1000000"));
    form.Start1->Click();
    const SteadyClock clock;
    for (int i = 0; i < 1'000'000; ++i) {
        form.Recorder.recordPoint(200.0 + (i % 1000) * 0.001, clock.wallTimeMs());
    }
    QApplication::processEvents();
    std::printf("points recorded %d: peak resident memory %.1f MiB\n", form.Series1->Count(),
                double(peakResidentKiB(getpid())) / 1024.0);
    return 0;
}

// SPDX-License-Identifier: MIT
// Start-up: from process start to the port list filled, with all 25 ports present and probed.
#include "form1.h"
#include "meter_simulator.h"
#include "private_state_folder.h"
#include "unattended_dialogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Milliseconds since this process started, from the kernel's start time (10 ms resolution).
double millisecondsSinceProcessStart() {
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // Field 22, counted after the parenthesised command name.
    std::size_t position = stat.rfind(')') + 2;
    for (int field = 3; field < 22; ++field) {
        position = stat.find(' ', position) + 1;
    }
    const double startSeconds = std::stod(stat.substr(position)) / double(sysconf(_SC_CLK_TCK));
    timespec sinceBoot{};
    clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    return (double(sinceBoot.tv_sec) + double(sinceBoot.tv_nsec) / 1e9 - startSeconds) * 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    const PrivateStateFolder stateFolder;
    // The meters are set up before the clock of interest starts; they stand for 25 real ports.
    QTemporaryDir portsDir;
    std::vector<std::unique_ptr<MeterSimulator>> meters;
    for (int number = 1; number <= 25; ++number) {
        meters.push_back(std::make_unique<MeterSimulator>());
        meters.back()->linkAs(portsDir.path().toStdString(), number);
    }
    const double setUpMs = millisecondsSinceProcessStart();

    const auto begin = std::chrono::steady_clock::now();
    QApplication qtApplication(argc, argv);
    UnattendedDialogs dialogs;
    TApplication application(dialogs, QStringLiteral("startup_bench"));
    SteadyClock clock;
    TForm1 form(application, clock, PortMap::fromDirectory(portsDir.path()));
    const auto constructed = std::chrono::steady_clock::now();
    form.FormCreate(&form);
    const auto listed = std::chrono::steady_clock::now();
    const double sinceStartMs = millisecondsSinceProcessStart();

    using Ms = std::chrono::duration<double, std::milli>;
    std::printf("ports listed: %d of 25\n", form.ComboBox1->count());
    std::printf("process start -> port list filled: %.0f ms (of which %.0f ms setting up the 25 "
                "simulated meters)\n",
                sinceStartMs, setUpMs);
    std::printf("application + window: %.1f ms, 25 probes: %.1f ms\n",
                Ms(constructed - begin).count(), Ms(listed - constructed).count());
    return 0;
}

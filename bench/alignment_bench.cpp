// SPDX-License-Identifier: MIT
// The alignment window's cost per accepted reading, measured side by side with the reading field
// the main window writes for every reading anyway: the window's own work (peak hold, smoothing,
// its texts and bar), smoothing over 1 and over 100 readings, and each with the repaint of what
// the reading changed, as the event loop does it after the reading.
#include "alignment_window.h"
#include "c_format.h"
#include "edit.h"
#include "private_state_folder.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

using Stopwatch = std::chrono::steady_clock;
using Microseconds = std::chrono::duration<double, std::micro>;

constexpr int kReadings = 20'000;
constexpr int kPaintedReadings = 2'000;
constexpr int kRounds = 5;
constexpr double kTargetUs = 100.0;

// Readings as a laser being tuned gives them: a slow rise towards a peak, with noise.
class Readings {
public:
    double next() {
        m_rise = std::min(m_rise + 0.01, 150.0);
        return std::round((50.0 + m_rise + m_noise(m_random)) * 1e3) / 1e3;
    }

private:
    std::mt19937_64 m_random{7};
    std::normal_distribution<double> m_noise{0.0, 0.4};
    double m_rise = 0.0;
};

// The median over a few rounds of microseconds per reading of `handle`.
double usPerReading(int readings, const std::function<void(double)>& handle) {
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        Readings source;
        const Stopwatch::time_point begin = Stopwatch::now();
        for (int i = 0; i < readings; ++i) {
            handle(source.next());
        }
        rounds.push_back(Microseconds(Stopwatch::now() - begin).count() / readings);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const PrivateStateFolder stateFolder;
    QApplication qtApplication(argc, argv);

    AlignmentWindow window(nullptr);
    window.show();
    // The reading field of the main window, as it is written for every reading.
    TEdit field(nullptr);
    field.show();
    QApplication::processEvents();

    const auto showInWindow = [&](double power) {
        window.showReading(power, PowerUnit::Milliwatt);
    };
    const auto showInField = [&](double power) {
        field.setText(QString::fromStdString(cFormat(" P=%g%s", power, "mW")));
    };

    window.setSmoothing(1);
    const double windowUs = usPerReading(kReadings, showInWindow);
    window.setSmoothing(100);
    const double smoothedUs = usPerReading(kReadings, showInWindow);
    const double fieldUs = usPerReading(kReadings, showInField);
    const double windowPaintedUs = usPerReading(kPaintedReadings, [&](double power) {
        showInWindow(power);
        QApplication::processEvents();
    });
    const double fieldPaintedUs = usPerReading(kPaintedReadings, [&](double power) {
        showInField(power);
        QApplication::processEvents();
    });

    std::printf("alignment window, per reading: %.2f us smoothing off, %.2f us over 100 readings "
                "(ratio %.2f; target <= %.0f us)\n",
                windowUs, smoothedUs, smoothedUs / windowUs, kTargetUs);
    std::printf("the reading field's text, per reading: %.2f us; alignment window / field %.2f\n",
                fieldUs, windowUs / fieldUs);
    std::printf("with the repaint each reading brings: alignment window %.2f us, reading field "
                "%.2f us; ratio %.2f\n",
                windowPaintedUs, fieldPaintedUs, windowPaintedUs / fieldPaintedUs);
    std::printf("%s\n",
                smoothedUs <= kTargetUs && windowUs <= kTargetUs ? "within target" : "OVER TARGET");
    return 0;
}

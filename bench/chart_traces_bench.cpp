// SPDX-License-Identifier: MIT
// A bench of four meters on the chart: one full replot of four traces of 1,000,000 points each
// (one of them on the right power axis) against one trace of 1,000,000 points, side by side at
// the chart's designed size. Four traces should cost at most four times one. Exits 1 when they
// cost more.
#include "chart.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using Stopwatch = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kPoints = 1'000'000;
constexpr int kReplots = 15;
constexpr double kTargetRatio = 4.0;

// A chart at the window's designed size, its traces filled with readings around a working point
// with noise and drift, every thousandth missing as a silent meter leaves it.
struct FilledChart {
    explicit FilledChart(int traces) {
        chart.resize(532, 318);
        std::mt19937_64 random(42);
        std::normal_distribution<double> noise(0.0, 0.3);
        for (int t = 0; t < traces; ++t) {
            const bool inWatts = t == traces - 1 && traces > 1;
            series.push_back(std::make_unique<TLineSeries>(chart, QColor::fromHsv(t * 90, 255, 200),
                                                           inWatts ? ValueAxisSide::Right
                                                                   : ValueAxisSide::Left));
            series.back()->setTitle(QStringLiteral("COM%1").arg(t + 1));
            const double level = inWatts ? 0.2 : 200.0 + 10.0 * t;
            for (int i = 0; i < kPoints; ++i) {
                const double value = i % 1000 == 999
                                         ? std::nan("")
                                         : level * (1.0 + 1e-7 * i + 1e-3 * noise(random));
                series.back()->AddXY(i, value);
            }
        }
    }

    double replotMs() {
        const auto begin = Stopwatch::now();
        chart.replot(QCustomPlot::rpImmediateRefresh);
        return Milliseconds(Stopwatch::now() - begin).count();
    }

    TChart chart{nullptr};
    std::vector<std::unique_ptr<TLineSeries>> series;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FilledChart one(1);
    FilledChart four(4);
    std::vector<double> oneMs;
    std::vector<double> fourMs;
    // Alternately, so that whatever else the machine does falls on both alike.
    for (int i = 0; i < kReplots; ++i) {
        oneMs.push_back(one.replotMs());
        fourMs.push_back(four.replotMs());
    }
    const double ratio = median(fourMs) / median(oneMs);
    const bool met = ratio <= kTargetRatio;
    std::printf("full replot at %dx%d, %d points a trace: 1 trace %.2f ms, 4 traces %.2f ms; "
                "4 / 1 = %.2f (target <= %.0f): %s\n",
                one.chart.width(), one.chart.height(), kPoints, median(oneMs), median(fourMs),
                ratio, kTargetRatio, met ? "met" : "MISSED");
    return met ? 0 : 1;
}

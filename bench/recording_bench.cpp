// SPDX-License-Identifier: MIT
// Recording at scale: one recorded point at the 1,000,000th point of a run against one at the
// 1,000th, measured side by side with each point journaled, one full replot of the chart holding
// 1,000,000 points against a plain min/max pass over the same values and against replots zoomed
// in on part of the run, at the designed size and maximised, what the journal and the stability
// figures with the clock time add to each point, and the peak memory.
#include "form1.h"
#include "private_state_folder.h"
#include "run_journal.h"
#include "run_statistics.h"
#include "unattended_dialogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <span>
#include <sys/resource.h>
#include <vector>

namespace {

using Stopwatch = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
using Microseconds = std::chrono::duration<double, std::micro>;

constexpr std::int32_t kSmallRun = 1'000;
constexpr std::int32_t kLargeRun = 1'000'000;
constexpr int kRounds = 200;
constexpr int kPointsPerRound = 100;
constexpr int kReplots = 15;

// Readings as a meter gives them: a few digits around a working point, with noise and drift.
class Readings {
public:
    double next() {
        m_drift += 1e-6;
        return std::round((200.0 + m_drift + m_noise(m_random)) * 1e3) / 1e3;
    }

private:
    std::mt19937_64 m_random{42};
    std::normal_distribution<double> m_noise{0.0, 0.3};
    double m_drift = 0.0;
};

double mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (const double value : values) {
        sum += value;
    }
    return sum / static_cast<double>(values.size());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A window recording every reading as a point, in a run long enough for both measurements.
class RecordingWindow {
public:
    RecordingWindow(TApplication& application, Clock& clock, const QString& portsDir)
        : m_clock(clock), m_form(application, clock, PortMap::fromDirectory(portsDir)) {
        m_form.Edit2->setText(QStringLiteral("0"));
        m_form.Edit7->setText(QString::number(2 * kLargeRun));
    }

    void restartWith(std::int32_t points) {
        m_form.Start1Click(&m_form);
        for (std::int32_t i = 0; i < points; ++i) {
            recordOne();
        }
    }
    void recordOne() { m_form.Recorder.recordPoint(m_readings.next(), m_clock.wallTimeMs()); }
    // Microseconds per point of a burst of points.
    double timePoints(int count) {
        const Stopwatch::time_point begin = Stopwatch::now();
        for (int i = 0; i < count; ++i) {
            recordOne();
        }
        return Microseconds(Stopwatch::now() - begin).count() / count;
    }

    TForm1& form() { return m_form; }

private:
    Clock& m_clock;
    TForm1 m_form;
    Readings m_readings;
};

// One pass that finds the smallest and largest value: the least any drawing of them must do.
double minMaxPassMs(std::span<const double> values, double& sink) {
    const Stopwatch::time_point begin = Stopwatch::now();
    double low = values.front();
    double high = values.front();
    for (const double value : values) {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    sink += low + high;
    return Milliseconds(Stopwatch::now() - begin).count();
}

// Microseconds one point's journal line costs, alone.
double journalLineUs(const QString& folder) {
    RunJournal journal;
    journal.create(folder, QDateTime::currentDateTime(), Stopwatch::now(),
                   "time,elapsed_s,power_mW\r\n");
    Readings readings;
    constexpr int kLines = 100'000;
    const Stopwatch::time_point begin = Stopwatch::now();
    for (int i = 0; i < kLines; ++i) {
        journal.append(readings.next(), i * 0.4, QDateTime::currentMSecsSinceEpoch(),
                       Stopwatch::now());
    }
    const double perLine = Microseconds(Stopwatch::now() - begin).count() / kLines;
    journal.remove();
    return perLine;
}

// Microseconds the stability figures and the clock time add to each point, alone.
double figuresAndClockUs(const Clock& clock, double& sink) {
    constexpr int kPoints = 1'000'000;
    Readings readings;
    std::vector<double> values(kPoints);
    std::generate(values.begin(), values.end(), [&] { return readings.next(); });
    RunStatistics figures;
    std::int64_t clockSum = 0;
    const Stopwatch::time_point begin = Stopwatch::now();
    for (int i = 0; i < kPoints; ++i) {
        figures.add(i * 0.4, values[static_cast<std::size_t>(i)]);
        clockSum += clock.wallTimeMs();
    }
    const double perPoint = Microseconds(Stopwatch::now() - begin).count() / kPoints;
    sink += *figures.driftPctPerHour() + static_cast<double>(clockSum % 7);
    return perPoint;
}

double peakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication qtApplication(argc, argv);
    // Each round starts its run again over the last one's points, knowingly.
    UnattendedDialogs dialogs(true);
    TApplication application(dialogs, QStringLiteral("recording_bench"));
    SteadyClock clock;
    QTemporaryDir noPorts;
    PrivateStateFolder stateFolder;
    QTemporaryDir journalFolder;

    RecordingWindow small(application, clock, noPorts.path());
    RecordingWindow large(application, clock, noPorts.path());
    large.restartWith(kLargeRun);
    TForm1& largeForm = large.form();
    std::printf("chart %dx%d holding %d points\n", largeForm.Chart1->width(),
                largeForm.Chart1->height(), largeForm.Series1->Count());

    // The full replot, before more points are added, against the plain pass and against the
    // replot zoomed in, as the wheel leaves it: on a tenth and on a thousandth of the run's middle,
    // and on a tenth of the power axis, where every point is still in the time shown.
    TChart& chart = *largeForm.Chart1;
    const auto zoomedReplotMs = [&chart](QCPAxis* axis, double shownShare) {
        const QCPRange whole = axis->range();
        axis->scaleRange(shownShare, whole.center());
        const Stopwatch::time_point begin = Stopwatch::now();
        chart.replot(QCustomPlot::rpImmediateRefresh);
        const double ms = Milliseconds(Stopwatch::now() - begin).count();
        axis->setRange(whole);
        return ms;
    };
    double sink = 0.0;
    std::vector<double> replotMs;
    std::vector<double> tenthMs;
    std::vector<double> thousandthMs;
    std::vector<double> powerTenthMs;
    std::vector<double> pixmapMs;
    std::vector<double> passMs;
    for (int i = 0; i < kReplots; ++i) {
        Stopwatch::time_point begin = Stopwatch::now();
        largeForm.Chart1->replot(QCustomPlot::rpImmediateRefresh);
        replotMs.push_back(Milliseconds(Stopwatch::now() - begin).count());
        tenthMs.push_back(zoomedReplotMs(chart.xAxis, 0.1));
        thousandthMs.push_back(zoomedReplotMs(chart.xAxis, 0.001));
        powerTenthMs.push_back(zoomedReplotMs(chart.yAxis, 0.1));
        begin = Stopwatch::now();
        const QPixmap image = largeForm.Chart1->toPixmap(532, 318);
        pixmapMs.push_back(Milliseconds(Stopwatch::now() - begin).count());
        sink += image.width();
        passMs.push_back(minMaxPassMs(largeForm.Recorder.points().values(), sink));
    }
    const double replot = median(replotMs);
    const double pixmap = median(pixmapMs);
    const double pass = median(passMs);
    std::printf("full replot: %.2f ms (toPixmap %.2f ms); min/max pass %.3f ms; replot / pass "
                "%.1f (targets: <= 25 ms, <= 10)\n",
                replot, pixmap, pass, replot / pass);
    std::printf("zoomed replot: %.2f ms showing a tenth of the run's time, %.2f ms a thousandth, "
                "%.2f ms a tenth of its power; full replot %.2f ms (target: <= 25 ms)\n",
                median(tenthMs), median(thousandthMs), median(powerTenthMs), replot);

    // The same in a maximised window, where the line has more pixels to be drawn on. The window
    // is not shown, so the chart is told its new size as its resize event would tell it.
    const QSize designedChart = chart.size();
    chart.resize(1600, 900);
    chart.setViewport(chart.rect());
    std::vector<double> largeReplotMs;
    std::vector<double> largeTenthMs;
    for (int i = 0; i < kReplots; ++i) {
        const Stopwatch::time_point begin = Stopwatch::now();
        chart.replot(QCustomPlot::rpImmediateRefresh);
        largeReplotMs.push_back(Milliseconds(Stopwatch::now() - begin).count());
        largeTenthMs.push_back(zoomedReplotMs(chart.xAxis, 0.1));
    }
    chart.resize(designedChart);
    chart.setViewport(chart.rect());
    std::printf("chart 1600x900: full replot %.2f ms, zoomed on a tenth of the run's time %.2f ms "
                "(target: <= 25 ms)\n",
                median(largeReplotMs), median(largeTenthMs));

    // One point at each size, side by side: bursts alternate between the two runs, and the small
    // run starts again each round so that it stays near its 1,000th point.
    std::vector<double> smallUs;
    std::vector<double> largeUs;
    for (int round = 0; round < kRounds; ++round) {
        small.restartWith(kSmallRun);
        if (round % 2 == 0) {
            smallUs.push_back(small.timePoints(kPointsPerRound));
            largeUs.push_back(large.timePoints(kPointsPerRound));
        } else {
            largeUs.push_back(large.timePoints(kPointsPerRound));
            smallUs.push_back(small.timePoints(kPointsPerRound));
        }
    }
    const double atSmall = median(smallUs);
    const double atLarge = median(largeUs);
    std::printf("one point, median: %.2f us at the %dth, %.2f us at the %dth; ratio %.2f (target "
                "<= 1.5)\n",
                atSmall, kSmallRun, atLarge, kLargeRun, atLarge / atSmall);
    std::printf("one point, mean:   %.2f us at the %dth, %.2f us at the %dth; ratio %.2f\n",
                mean(smallUs), kSmallRun, mean(largeUs), kLargeRun, mean(largeUs) / mean(smallUs));
    std::printf("journal line alone: %.2f us per point (in the points above)\n",
                journalLineUs(journalFolder.path()));
    std::printf("peak memory with two windows, one holding %d points: %.1f MiB\n", kLargeRun,
                peakMemoryMiB());
    std::printf("stability figures and clock time alone: %.3f us per point (in the points above)\n",
                figuresAndClockUs(clock, sink));
    std::printf("(checksum %.0f)\n", sink);
    return 0;
}

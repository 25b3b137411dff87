// SPDX-License-Identifier: MIT
// Writes a run of 1,000,000 points with writeDataFile and with a plain fprintf loop to the same
// disk, in both line formats, and prints how long each took and their ratio.
#include "data_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kPoints = 1'000'000;
constexpr int kRounds = 5;

struct Run {
    std::vector<double> samples;
    std::vector<double> pointTimesSec;
};

// Readings as a meter gives them: a few digits around a working point, with noise, at the times a
// run at the interval records them: every interval, or every reading (400 ms) at interval 0.
Run makeRun(std::uint16_t intervalSec) {
    const double secondsApart = intervalSec != 0 ? intervalSec : 0.4;
    std::mt19937_64 random(42);
    std::normal_distribution<double> noise(0.0, 0.05);
    Run run;
    run.samples.reserve(kPoints);
    run.pointTimesSec.reserve(kPoints);
    for (std::size_t i = 0; i < kPoints; ++i) {
        run.samples.push_back(std::round((12.5 + noise(random)) * 1e4) / 1e4);
        run.pointTimesSec.push_back(static_cast<double>(i) * secondsApart);
    }
    return run;
}

void fprintfLoop(const QString& path, const Run& run, std::uint16_t intervalSec) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "w+");
    if (file == nullptr) {
        std::perror("fopen");
        std::exit(1);
    }
    for (std::size_t i = 0; i < run.samples.size(); ++i) {
        if (intervalSec != 0) {
            std::fprintf(file, "%d    %lf \r\n", static_cast<int>(run.pointTimesSec[i]),
                         run.samples[i]);
        } else {
            std::fprintf(file, "%.2f    %g \r\n", run.pointTimesSec[i], run.samples[i]);
        }
    }
    std::fclose(file);
}

template <typename Write> double millisecondsOf(Write write) {
    const Clock::time_point begin = Clock::now();
    write();
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

bool sameBytes(const QString& first, const QString& second) {
    QFile a(first);
    QFile b(second);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
}

void compare(const QTemporaryDir& dir, std::uint16_t intervalSec) {
    const Run run = makeRun(intervalSec);
    const QString ours = dir.filePath(QStringLiteral("ours.txt"));
    const QString plain = dir.filePath(QStringLiteral("fprintf.txt"));
    double bestOurs = 1e300;
    double bestPlain = 1e300;
    bool identical = true;
    for (int round = 0; round < kRounds; ++round) {
        bestOurs = std::min(bestOurs, millisecondsOf([&] {
                                writeDataFile(ours, run.samples, run.pointTimesSec, intervalSec);
                            }));
        bestPlain =
            std::min(bestPlain, millisecondsOf([&] { fprintfLoop(plain, run, intervalSec); }));
        identical = identical && sameBytes(ours, plain);
        QFile::remove(ours);
        QFile::remove(plain);
    }
    std::printf("interval %5u: writeDataFile %7.1f ms, fprintf loop %7.1f ms, ratio %.3f, %s\n",
                intervalSec, bestOurs, bestPlain, bestOurs / bestPlain,
                identical ? "same bytes" : "BYTES DIFFER");
}

} // namespace

int main() {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::printf("%zu points, best of %d rounds each, in %s\n", kPoints, kRounds,
                qPrintable(dir.path()));
    compare(dir, 60);
    compare(dir, 0);
    return 0;
}

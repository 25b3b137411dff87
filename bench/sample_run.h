// SPDX-License-Identifier: MIT
// A run of a million points as a meter gives them, for the benchmarks that write and read runs.
#pragma once

#include <QTemporaryDir>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

constexpr std::size_t kSamplePoints = 1'000'000;

struct SampleRun {
    std::vector<double> samples;
    std::vector<double> pointTimesSec;
    std::vector<std::int64_t> clockTimesMs;
};

// Readings as a meter gives them: a few digits around a working point, with noise, at the times a
// run at the interval records them: every interval, or every reading (400 ms) at interval 0.
inline SampleRun makeSampleRun(std::uint16_t intervalSec) {
    const double secondsApart = intervalSec != 0 ? intervalSec : 0.4;
    std::mt19937_64 random(42);
    std::normal_distribution<double> noise(0.0, 0.05);
    SampleRun run;
    run.samples.reserve(kSamplePoints);
    run.pointTimesSec.reserve(kSamplePoints);
    run.clockTimesMs.reserve(kSamplePoints);
    for (std::size_t i = 0; i < kSamplePoints; ++i) {
        run.samples.push_back(std::round((12.5 + noise(random)) * 1e4) / 1e4);
        run.pointTimesSec.push_back(static_cast<double>(i) * secondsApart);
        // Clock times from 2026-12-15 00:00 UTC, a pause of a minute every thousand points.
        run.clockTimesMs.push_back(1'797'292'800'000 +
                                   std::llround(run.pointTimesSec.back() * 1000) +
                                   static_cast<std::int64_t>(i / 1000) * 60'000);
    }
    return run;
}

// Says how many points and rounds a benchmark on the sample run measures and the private folder
// its files go to; a benchmark that has no such folder ends here.
inline void announceSampleRun(const QTemporaryDir& dir, int rounds) {
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        std::exit(1);
    }
    std::printf("%zu points, best of %d rounds each, in %s\n", kSamplePoints, rounds,
                qPrintable(dir.path()));
}

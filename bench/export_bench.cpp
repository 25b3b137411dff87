// SPDX-License-Identifier: MIT
// Writes a run of 1,000,000 points with writeDataFile and with a plain fprintf loop to the same
// disk, in both line formats, and as CSV with times with writeCsvFile and a plain fprintf loop with
// localtime_r, and prints how long each took and their ratio.
#include "csv_file.h"
#include "data_file.h"
#include "sample_run.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

const std::vector<CsvHeaderLine> kCsvHeader{{"program", "export_bench"}, {"unit", "mW"}};

void fprintfLoop(const QString& path, const SampleRun& run, std::uint16_t intervalSec) {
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

// The CSV's bytes by the C library alone: the values have at most six significant digits, so "%g"
// gives their shortest form.
void fprintfCsvLoop(const QString& path, const SampleRun& run) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "w+");
    if (file == nullptr) {
        std::perror("fopen");
        std::exit(1);
    }
    std::fprintf(file, "# program: export_bench\r\n# unit: mW\r\ntime,elapsed_s,power_mW\r\n");
    for (std::size_t i = 0; i < run.samples.size(); ++i) {
        const std::int64_t ms = run.clockTimesMs[i];
        const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
        std::tm local{};
        localtime_r(&seconds, &local);
        const long offsetMinutes = std::labs(local.tm_gmtoff) / 60;
        std::fprintf(file, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld,%.3f,%g\r\n",
                     local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec, static_cast<int>(ms % 1000),
                     local.tm_gmtoff < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60,
                     run.pointTimesSec[i], run.samples[i]);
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

// Our writer and the plain loop, each writing its file kRounds times, alternating: the best time
// of each, and whether every pair of files held the same bytes.
struct Race {
    double oursMs = 1e300;
    double plainMs = 1e300;
    bool identical = true;
};

template <typename Ours, typename Plain>
Race race(const QString& ours, const QString& plain, Ours writeOurs, Plain writePlain) {
    Race result;
    for (int round = 0; round < kRounds; ++round) {
        result.oursMs = std::min(result.oursMs, millisecondsOf(writeOurs));
        result.plainMs = std::min(result.plainMs, millisecondsOf(writePlain));
        result.identical = result.identical && sameBytes(ours, plain);
        QFile::remove(ours);
        QFile::remove(plain);
    }
    return result;
}

const char* bytesVerdict(const Race& race) {
    return race.identical ? "same bytes" : "BYTES DIFFER";
}

void compare(const QTemporaryDir& dir, std::uint16_t intervalSec) {
    const SampleRun run = makeSampleRun(intervalSec);
    const QString ours = dir.filePath(QStringLiteral("ours.txt"));
    const QString plain = dir.filePath(QStringLiteral("fprintf.txt"));
    const Race result = race(
        ours, plain, [&] { writeDataFile(ours, run.samples, run.pointTimesSec, intervalSec); },
        [&] { fprintfLoop(plain, run, intervalSec); });
    std::printf("interval %5u: writeDataFile %7.1f ms, fprintf loop %7.1f ms, ratio %.3f, %s\n",
                intervalSec, result.oursMs, result.plainMs, result.oursMs / result.plainMs,
                bytesVerdict(result));
}

void compareCsv(const QTemporaryDir& dir) {
    const SampleRun run = makeSampleRun(0);
    const QString ours = dir.filePath(QStringLiteral("ours.csv"));
    const QString plain = dir.filePath(QStringLiteral("fprintf.csv"));
    const Race result = race(
        ours, plain,
        [&] {
            writeCsvFile(ours, kCsvHeader, "mW", run.samples, run.pointTimesSec, run.clockTimesMs);
        },
        [&] { fprintfCsvLoop(plain, run); });
    std::printf("CSV with times: writeCsvFile %7.1f ms, fprintf loop %7.1f ms, ratio %.3f "
                "(target <= 1.0), %s\n",
                result.oursMs, result.plainMs, result.oursMs / result.plainMs,
                bytesVerdict(result));
}

} // namespace

int main() {
    const QTemporaryDir dir;
    announceSampleRun(dir, kRounds);
    compare(dir, 60);
    compare(dir, 0);
    compareCsv(dir);
    return 0;
}

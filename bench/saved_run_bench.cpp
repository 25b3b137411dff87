// SPDX-License-Identifier: MIT
// Opens a run of 1,000,000 points saved as CSV with times and as a data file with readSavedRun
// against a plain pass that reads the same file and strtod's its numbers, and times the Allan
// deviation table and the histogram of those points against one summing pass over them; prints
// each time and their ratio.
#include "allan_deviation.h"
#include "csv_file.h"
#include "data_file.h"
#include "run_recorder.h"
#include "sample_run.h"
#include "saved_run.h"
#include "value_histogram.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

template <typename Work> double millisecondsOf(Work work) {
    const Clock::time_point begin = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// The file's bytes read whole into memory of their size, and every number on its point lines
// through strtod into the same columns: what any program reading the file at all must do. The C
// locale is the process's own here, so strtod reads the decimal point.
std::size_t strtodPass(const QString& path, char separator) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (file == nullptr) {
        std::perror("fopen");
        std::exit(1);
    }
    std::fseek(file, 0, SEEK_END);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    if (std::fread(text.data(), 1, text.size(), file) != text.size()) {
        std::perror("fread");
        std::exit(1);
    }
    std::fclose(file);
    std::vector<double> values;
    std::vector<double> times;
    const char* at = text.c_str();
    while (*at != '\0') {
        const char* lineEnd = std::strchr(at, '\n');
        if (*at >= '0' && *at <= '9') {
            char* end = nullptr;
            // A CSV row's running time follows its clock time; a data line starts with it.
            const char* time = separator == ',' ? std::strchr(at, ',') + 1 : at;
            times.push_back(std::strtod(time, &end));
            values.push_back(std::strtod(end + (separator == ',' ? 1 : 0), nullptr));
        }
        at = lineEnd != nullptr ? lineEnd + 1 : at + std::strlen(at);
    }
    return std::min(values.size(), times.size());
}

struct Race {
    double oursMs = 1e300;
    double plainMs = 1e300;
};

template <typename Ours, typename Plain> Race race(Ours ours, Plain plain) {
    Race result;
    for (int round = 0; round < kRounds; ++round) {
        result.oursMs = std::min(result.oursMs, millisecondsOf(ours));
        result.plainMs = std::min(result.plainMs, millisecondsOf(plain));
    }
    return result;
}

void compareOpening(const char* what, const QString& path, char separator) {
    std::size_t read = 0;
    std::size_t plainRead = 0;
    const Race result = race(
        [&] {
            read = readSavedRun(path, RunRecorder::kMaxRunPoints, kMaxRunChannels).timesSec.size();
        },
        [&] { plainRead = strtodPass(path, separator); });
    std::printf("open %s: readSavedRun %6.1f ms, strtod pass %6.1f ms, ratio %.3f (target <= 2.0), "
                "%s\n",
                what, result.oursMs, result.plainMs, result.oursMs / result.plainMs,
                read == kSamplePoints && plainRead == kSamplePoints ? "all points"
                                                                    : "POINTS MISSING");
}

} // namespace

int main() {
    const QTemporaryDir dir;
    announceSampleRun(dir, kRounds);
    const SampleRun run = makeSampleRun(0);
    const QString csv = dir.filePath(QStringLiteral("run.csv"));
    const std::vector<CsvHeaderLine> header{{"program", "saved_run_bench"},
                                            {"unit", "mW"},
                                            {"interval_s", "0"},
                                            {"points", std::to_string(kSamplePoints)}};
    writeCsvFile(csv, header, "mW", run.samples, run.pointTimesSec, run.clockTimesMs);
    compareOpening("CSV with times", csv, ',');
    const QString data = dir.filePath(QStringLiteral("run.txt"));
    writeDataFile(data, run.samples, run.pointTimesSec, 0);
    compareOpening("data file     ", data, ' ');

    // One pass that sums the points: the least any figure over them costs.
    // Kept in a volatile, so that the pass cannot be left out or moved outside its timing.
    volatile double mean = 0.0;
    const auto meanPass = [&] {
        mean = std::accumulate(run.samples.begin(), run.samples.end(), 0.0) / kSamplePoints;
    };
    std::size_t rows = 0;
    const Race allan = race([&] { rows = allanDeviation(run.samples, 0.4).size(); }, meanPass);
    std::printf("Allan deviation, %zu averaging times: %6.1f ms (target <= 200 ms), one summing "
                "pass %6.2f ms, ratio %.1f\n",
                rows, allan.oursMs, allan.plainMs, allan.oursMs / allan.plainMs);
    std::size_t bins = 0;
    const Race histogram =
        race([&] { bins = valueHistogram(run.samples)->counts.size(); }, meanPass);
    std::printf("histogram, %zu bins around a mean of %.4f mW: %6.1f ms, one summing pass "
                "%6.2f ms, ratio %.1f\n",
                bins, mean, histogram.oursMs, histogram.plainMs,
                histogram.oursMs / histogram.plainMs);
    return 0;
}

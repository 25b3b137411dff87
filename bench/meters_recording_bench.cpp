// SPDX-License-Identifier: MIT
// The run recorder's cost per point on a bench of meters: 1,000,000 rows recorded from 1 meter and
// from 4 meters with the ratio of two, side by side in bursts that alternate between the two
// runs, each meter's readings handed to the recorder in turn; and the allocations while recording,
// which should be none, the memory being had at Start.
#include "clock.h"
#include "run_recorder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {

std::atomic<std::int64_t> allocations{0};

} // namespace

// Counted, so that an allocation while recording shows; everything else as the library does it.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using Stopwatch = std::chrono::steady_clock;
using Nanoseconds = std::chrono::duration<double, std::nano>;

constexpr std::int32_t kRows = 1'000'000;
constexpr std::int32_t kRowsPerBurst = 10'000;
constexpr double kTargetRatio = 2.0;

// Readings as meters give them: a few digits around a working point with noise, made before the
// clock starts so that only the recording is timed.
std::vector<double> readings() {
    std::mt19937_64 random{42};
    std::normal_distribution<double> noise{0.0, 0.3};
    std::vector<double> values(4096);
    for (double& value : values) {
        value = std::round((200.0 + noise(random)) * 1e3) / 1e3;
    }
    return values;
}

// A run at interval 0, each reading of the first meter a row, as long as the benchmark.
class Recording final : private RunRecorder::Listener {
public:
    Recording(Clock& clock, const RunChannels& channels)
        : m_recorder(clock, *this), m_meters(channels.meterCount()) {
        const RunPlan plan{0, kRows, channels};
        std::optional<RunBuffer> buffer = RunRecorder::bufferFor(plan);
        if (!buffer || !m_recorder.start(plan, std::move(*buffer))) {
            std::fprintf(stderr, "no run of %d rows could be started\n", kRows);
            std::exit(1);
        }
    }

    // Nanoseconds per row of a burst: each meter's reading in turn, the first opening the row
    // and the last completing it.
    double timeRows(const std::vector<double>& powers, std::int32_t rows) {
        const Stopwatch::time_point begin = Stopwatch::now();
        for (std::int32_t row = 0; row < rows; ++row, ++m_row) {
            for (std::size_t meter = 0; meter < m_meters; ++meter) {
                const double power = powers[(m_row + meter * 7) % powers.size()];
                m_recorder.takeReading(meter, m_meters > 1 && meter == 1 ? power / 1e3 : power,
                                       kFirstClockMs + m_row * 400);
            }
        }
        return Nanoseconds(Stopwatch::now() - begin).count() / rows;
    }

    std::int64_t rowsRecorded() const { return m_recorded; }
    std::size_t channels() const { return m_recorder.points().channels(); }
    double figureSum() const {
        double sum = 0.0;
        for (std::size_t channel = 0; channel < channels(); ++channel) {
            sum += m_recorder.statistics(channel).mean().value_or(0.0);
        }
        return sum;
    }

private:
    static constexpr std::int64_t kFirstClockMs = 1'765'000'000'000;

    void pointRecorded() override { ++m_recorded; }
    void runEnded() override {}
    void pointsLeftChanged() override {}

    RunRecorder m_recorder;
    std::size_t m_meters;
    std::size_t m_row = 0;
    std::int64_t m_recorded = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    SteadyClock clock;
    const std::vector<double> powers = readings();
    // The second meter reads in W, so that the ratio converts its units as a real bench's would.
    const RunChannels bench{{{"COM1", PowerUnit::Milliwatt},
                             {"COM3", PowerUnit::Watt},
                             {"COM4", PowerUnit::Milliwatt},
                             {"COM5", PowerUnit::Milliwatt}},
                            RatioChoice{"COM3", "COM1"}};
    Recording oneMeter(clock, RunChannels{});
    Recording fourMeters(clock, bench);

    // Room for every burst's time first: the benchmark itself allocates nothing while it records.
    std::vector<double> oneNs;
    std::vector<double> fourNs;
    oneNs.reserve(kRows / kRowsPerBurst);
    fourNs.reserve(kRows / kRowsPerBurst);
    const std::int64_t allocationsBefore = allocations.load();
    for (std::int32_t burst = 0; burst < kRows / kRowsPerBurst; ++burst) {
        if (burst % 2 == 0) {
            oneNs.push_back(oneMeter.timeRows(powers, kRowsPerBurst));
            fourNs.push_back(fourMeters.timeRows(powers, kRowsPerBurst));
        } else {
            fourNs.push_back(fourMeters.timeRows(powers, kRowsPerBurst));
            oneNs.push_back(oneMeter.timeRows(powers, kRowsPerBurst));
        }
    }
    const std::int64_t allocated = allocations.load() - allocationsBefore;

    const double one = median(oneNs);
    const double four = median(fourNs);
    const auto channels = static_cast<double>(fourMeters.channels());
    const double perChannelRatio = (four / channels) / one;
    std::printf(
        "rows recorded: %lld with 1 meter, %lld with 4 meters and a ratio (%.0f channels)\n",
        static_cast<long long>(oneMeter.rowsRecorded()),
        static_cast<long long>(fourMeters.rowsRecorded()), channels);
    std::printf("per row, median of %zu bursts of %d: 1 meter %.1f ns, 4 meters and a ratio "
                "%.1f ns; ratio %.2f\n",
                oneNs.size(), kRowsPerBurst, one, four, four / one);
    const bool costMet = perChannelRatio <= kTargetRatio;
    std::printf("per channel's point: 1 meter %.1f ns, 4 meters and a ratio %.1f ns; 4 meters "
                "against 1: %.2f (target <= %.0f): %s\n",
                one, four / channels, perChannelRatio, kTargetRatio, costMet ? "met" : "MISSED");
    const bool allocationsMet = allocated == 0;
    std::printf("allocations while recording %d rows twice: %lld (target 0): %s\n", kRows,
                static_cast<long long>(allocated), allocationsMet ? "met" : "MISSED");
    std::printf("(checksum %.3f)\n", oneMeter.figureSum() + fourMeters.figureSum());
    return costMet && allocationsMet ? 0 : 1;
}

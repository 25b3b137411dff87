// SPDX-License-Identifier: MIT
// The meters read and watch take, one per --port, each ticking at its own pace under the one
// event loop, and the ratio of two of them from each one's newest reading.
#pragma once

#include "bench_readings.h"
#include "cli_meter.h"
#include "cli_options.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CliBench {
public:
    // Chooses each port given, or the one free port when none is. Throws CliExit as choosePort
    // does, and with kExitUsage for two names of one device.
    CliBench(Clock& clock, const CliOptions& options, const std::string& subcommand);

    std::size_t size() const { return m_meters.size(); }
    CliMeter& meter(std::size_t index) { return *m_meters[index]; }
    // With several meters every line names its port.
    bool several() const { return m_meters.size() > 1; }
    const std::optional<RatioChoice>& ratio() const { return m_ratio; }

    // Opens every meter in turn; their readings count from when all are open. A port that cannot
    // be opened frees those opened before it, and its CliExit (kExitPortRefused, naming it) goes
    // on.
    void open();
    void close();

    // The ratio from the newest readings of its two meters.
    std::optional<double> ratioFraction() const { return m_readings.ratioFraction(); }
    // The newest reading of a meter; nothing before its first, nor since it was last lost.
    const std::optional<TimedPower>& newest(std::size_t index) const {
        return m_readings.newest(index);
    }

    // Whose readings each give a line of the ratio.
    bool isNumerator(std::size_t index) const {
        return m_readings.ratio() && index == m_readings.ratio()->numerator;
    }

    // Each reading, with its meter's index.
    std::function<void(std::size_t index, const TimedPower& reading)> onReading;

private:
    void heardReading(std::size_t index, double power, std::int64_t clockMs);
    std::size_t indexOf(const std::string& port) const;

    std::vector<std::unique_ptr<CliMeter>> m_meters;
    BenchReadings m_readings;
    std::optional<RatioChoice> m_ratio;
    // Opening a port may wait for its holder in an event loop of its own, while the meters opened
    // before it already read: nothing is printed of a bench that may yet be refused.
    bool m_allOpen = false;
};

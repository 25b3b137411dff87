// SPDX-License-Identifier: MIT
#include "run_csv_header.h"

#include "csv_row.h"
#include "iso_time.h"
#include "meter_session.h"
#include "run_recorder.h"

#include <optional>

namespace {

std::string figure(std::optional<double> value) {
    return value ? shortestNumber(*value) : std::string("n/a");
}

// "COM1 /dev/ttyUSB0", with the system's stable link to the adapter when there is one.
std::string portText(const MeterSession& meter) {
    std::string text = "COM" + std::to_string(meter.portNumber());
    const MappedPort& device = meter.device();
    if (!device.devicePath.isEmpty()) {
        text += " " + device.devicePath.toStdString();
    }
    if (device.identity.startsWith(QStringLiteral("/dev/serial/"))) {
        text += " " + device.identity.toStdString();
    }
    return text;
}

} // namespace

std::vector<CsvHeaderLine> runStartHeader(const RunRecorder& run, const MeterSession& meter) {
    std::vector<CsvHeaderLine> header{
        {"program", "laserpower " LASERPOWER_VERSION},
        {"port", portText(meter)},
        {"unit", unitSymbol(meter.unit())},
    };
    if (const std::optional<double> gain = meter.gainAsRead()) {
        header.push_back({"gain", shortestNumber(*gain)});
    }
    if (const std::optional<double> zeroOffset = meter.zeroOffsetAsRead()) {
        header.push_back({"zero_offset", shortestNumber(*zeroOffset)});
    }
    header.push_back({"interval_s", std::to_string(run.plan().intervalSec)});
    header.push_back({"started", isoTimeWithOffset(run.startedAt())});
    return header;
}

std::vector<CsvHeaderLine> runResultHeader(const RunRecorder& run) {
    const RunStatistics& figures = run.statistics();
    return {
        {"ended", run.endedAt() ? isoTimeWithOffset(*run.endedAt()) : std::string("n/a")},
        {"points", std::to_string(figures.count())},
        {"points_missed", std::to_string(run.missedPoints())},
        {"mean", figure(figures.mean())},
        {"min", figure(figures.min())},
        {"max", figure(figures.max())},
        {"std_dev", figure(figures.standardDeviation())},
        {"rms_stability_pct", figure(figures.rmsStabilityPct())},
        {"peak_to_peak_pct", figure(figures.peakToPeakPct())},
        {"drift_pct_per_h", figure(figures.driftPctPerHour())},
    };
}

std::vector<CsvHeaderLine> runCsvHeader(const RunRecorder& run, const MeterSession& meter) {
    std::vector<CsvHeaderLine> header = runStartHeader(run, meter);
    const std::vector<CsvHeaderLine> result = runResultHeader(run);
    header.insert(header.end(), result.begin(), result.end());
    return header;
}

// SPDX-License-Identifier: MIT
#include "run_csv_header.h"

#include "csv_row.h"
#include "iso_time.h"
#include "meter_session.h"
#include "run_figures.h"
#include "run_recorder.h"

#include <optional>

namespace {

// "COM1 /dev/ttyUSB0", with the system's stable link to the adapter when there is one.
std::string portText(const MeterSession& meter) {
    QString text = QStringLiteral("COM%1").arg(meter.portNumber());
    const MappedPort& device = meter.device();
    if (!device.devicePath.isEmpty()) {
        text += QLatin1Char(' ') + device.devicePath;
    }
    if (device.identity.startsWith(QStringLiteral("/dev/serial/"))) {
        text += QLatin1Char(' ') + device.identity;
    }
    return text.toStdString();
}

} // namespace

CsvHeaderLine programHeaderLine() {
    return {"program", "laserpower " LASERPOWER_VERSION};
}

std::vector<CsvHeaderLine> runStartHeader(const RunRecorder& run, const MeterSession& meter) {
    std::vector<CsvHeaderLine> header{
        programHeaderLine(),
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
    std::vector<CsvHeaderLine> header{
        {"ended", run.endedAt() ? isoTimeWithOffset(*run.endedAt()) : kFigureNotAvailable}};
    for (const RunFigure& figure : runFigures(run.statistics(), run.missedPoints())) {
        header.push_back({figure.key, exactFigure(figure)});
    }
    return header;
}

std::vector<CsvHeaderLine> runCsvHeader(const RunRecorder& run, const MeterSession& meter) {
    std::vector<CsvHeaderLine> header = runStartHeader(run, meter);
    const std::vector<CsvHeaderLine> result = runResultHeader(run);
    header.insert(header.end(), result.begin(), result.end());
    return header;
}

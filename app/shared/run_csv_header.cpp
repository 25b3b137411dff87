// SPDX-License-Identifier: MIT
#include "run_csv_header.h"

#include "csv_columns.h"
#include "csv_row.h"
#include "iso_time.h"
#include "meter.h"
#include "run_recorder.h"

#include <optional>

namespace {

// A run of one meter keeps the form it always had.
bool oneMeterAlone(const RunBench& bench) {
    // Both conditions matter: a lone meter with a ratio beside it has two columns and takes the
    // longer names. The size test also protects the front() call in runColumnNames.
    return bench.meters.size() == 1 && !bench.ratio;
}

} // namespace

RunMeter runMeter(const Meter& meter) {
    return {meter.portName(), meter.portDescription(), meter.unit(), meter.gainAsRead(),
            meter.zeroOffsetAsRead()};
}

// Wraps one meter as a bench without a ratio, so that the functions below need no separate path
// for it.
RunBench benchOf(const Meter& meter) {
    return {{runMeter(meter)}, std::nullopt};
}

// The position in this list is the channel number: runStartHeader looks up meter i at columns[i],
// and the result lines ask the recorder for the figures of the same index. The order of meters
// first, ratio last must therefore be kept in step with the recorder's channels.
std::vector<std::string> runColumnNames(const RunBench& bench) {
    if (oneMeterAlone(bench)) {
        return {powerColumnName(unitSymbol(bench.meters.front().unit))};
    }
    std::vector<std::string> columns;
    for (const RunMeter& meter : bench.meters) {
        columns.push_back(powerColumnName(meter.portName, unitSymbol(meter.unit)));
    }
    if (bench.ratio) {
        columns.push_back(ratioColumnName(bench.ratio->numerator, bench.ratio->denominator));
    }
    return columns;
}

CsvHeaderLine programHeaderLine() {
    return {"program", "laserpower " LASERPOWER_VERSION};
}

std::vector<CsvHeaderLine> runStartHeader(const RunRecorder& run, const RunBench& bench) {
    const std::vector<std::string> columns = runColumnNames(bench);
    std::vector<CsvHeaderLine> header{programHeaderLine()};
    for (std::size_t i = 0; i < bench.meters.size(); ++i) {
        const RunMeter& meter = bench.meters[i];
        // The total counts the ratio's column as well, so a bench of two meters and a ratio passes
        // 3. The lambda reads i by reference and is used only within its own turn of the loop.
        const auto key = [&](std::string_view name) {
            return channelHeaderKey(columns[i], name, columns.size());
        };
        header.push_back({key("port"), meter.portDescription});
        header.push_back({key("unit"), unitSymbol(meter.unit)});
        if (meter.gain) {
            header.push_back({key("gain"), shortestNumber(*meter.gain)});
        }
        if (meter.zeroOffset) {
            header.push_back({key("zero_offset"), shortestNumber(*meter.zeroOffset)});
        }
    }
    // The ratio gets this single line after the meters' lines, since it has no port, gain or zero
    // offset of its own.
    if (bench.ratio) {
        header.push_back({"ratio", ratioName(*bench.ratio)});
    }
    header.push_back({"interval_s", std::to_string(run.plan().intervalSec)});
    header.push_back({"started", isoTimeWithOffset(run.startedAt())});
    return header;
}

// The common end of the overloads below, which only gather figures for it. A missing end time
// still yields an "ended" line, so the first line is the same for every run.
std::vector<CsvHeaderLine> runResultHeader(const std::optional<QDateTime>& endedAt,
                                           std::int64_t rows,
                                           std::span<const ChannelFigures> channels) {
    std::vector<CsvHeaderLine> header{
        {"ended", endedAt ? isoTimeWithOffset(*endedAt) : kFigureNotAvailable}};
    // The row count belongs to the table as a whole, so its key is written without a column name,
    // unlike the figures that follow.
    if (channels.size() > 1) {
        header.push_back({"points", std::to_string(rows)});
    }
    for (const ChannelFigures& channel : channels) {
        for (const RunFigure& figure : channel.figures) {
            header.push_back({channelHeaderKey(channel.column, figure.key, channels.size()),
                              exactFigure(figure)});
        }
    }
    return header;
}

// The channel index must be one the recorder's plan has. The kind is decided by comparing it with
// the plan's ratio channel, not by the column's name.
std::vector<RunFigure> recordedChannelFigures(const RunRecorder& run, std::size_t channel) {
    return runFigures(run.statistics(channel), run.missedPoints(channel),
                      run.plan().channels.ratioChannel() == channel ? ChannelKind::Ratio
                                                                    : ChannelKind::Power);
}

std::vector<CsvHeaderLine> runResultHeader(const RunRecorder& run,
                                           std::span<const std::string> columns) {
    std::vector<ChannelFigures> channels;
    for (const std::string& column : columns) {
        // The size is read before the new entry is added, so it serves as the index of the current
        // column: 0 for the first, 1 for the second. Moving the call after the push would shift
        // the figures by one channel.
        channels.push_back({column, recordedChannelFigures(run, channels.size())});
    }
    return runResultHeader(run.endedAt(), run.points().count(), channels);
}

// Derives the names from the bench by the same function as runStartHeader, so the keys of both
// halves name the same columns.
std::vector<CsvHeaderLine> runResultHeader(const RunRecorder& run, const RunBench& bench) {
    return runResultHeader(run, runColumnNames(bench));
}

std::vector<CsvHeaderLine> runCsvHeader(const RunRecorder& run, const RunBench& bench) {
    std::vector<CsvHeaderLine> header = runStartHeader(run, bench);
    // The result is taken in a second step and appended, which leaves the start lines on top. Both
    // calls need the same bench, or the two halves would describe different columns.
    const std::vector<CsvHeaderLine> result = runResultHeader(run, bench);
    header.insert(header.end(), result.begin(), result.end());
    return header;
}

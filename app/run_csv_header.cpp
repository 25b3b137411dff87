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
bool oneMeterAlone(const RunChannels& channels) {
    // An empty list of meters fails this test too, so runColumnNames can call front() without a
    // further check.
    return channels.meters.size() == 1 && !channels.ratio;
}

} // namespace

// The values fill RunMeter by position, so their order here has to follow the order of its
// members.
RunMeter runMeter(const Meter& meter) {
    return {meter.portName(), meter.portDescription(), meter.unit(), meter.gainAsRead(),
            meter.zeroOffsetAsRead()};
}

RunChannels runChannelsOf(const Meter& meter) {
    return {{runMeter(meter)}, std::nullopt};
}

// The meters' columns come in the order of channels.meters and the ratio's column comes last.
// runStartHeader depends on this, because it pairs meter i with columns[i].
std::vector<std::string> runColumnNames(const RunChannels& channels) {
    if (oneMeterAlone(channels)) {
        return {powerColumnName(unitSymbol(channels.meters.front().unit))};
    }
    std::vector<std::string> columns;
    for (const RunMeter& meter : channels.meters) {
        columns.push_back(powerColumnName(meter.portName, unitSymbol(meter.unit)));
    }
    if (channels.ratio) {
        columns.push_back(ratioColumnName(*channels.ratio));
    }
    return columns;
}

CsvHeaderLine programHeaderLine() {
    return {"program", "laserpower " LASERPOWER_VERSION};
}

std::vector<CsvHeaderLine> runStartHeader(const RunRecorder& run, const RunChannels& channels) {
    const std::vector<std::string> columns = runColumnNames(channels);
    std::vector<CsvHeaderLine> header{programHeaderLine()};
    for (std::size_t i = 0; i < channels.meters.size(); ++i) {
        const RunMeter& meter = channels.meters[i];
        // The count passed on includes the ratio's column: two meters and a ratio make three. It
        // is the size of the whole table, not the number of meters, that channelHeaderKey gets to
        // form the key.
        const auto key = [&](std::string_view name) {
            return channelHeaderKey(columns[i], name, columns.size());
        };
        header.push_back({key("port"), meter.portDescription});
        header.push_back({key("unit"), unitSymbol(meter.unit)});
        if (meter.gain) {
            header.push_back({key("gain"), shortestNumber(*meter.gain)});
        }
        // Gain and zero offset are tested separately, so a meter may have one line without the
        // other. The test must stay ahead of the dereference, as either value may be empty.
        if (meter.zeroOffset) {
            header.push_back({key("zero_offset"), shortestNumber(*meter.zeroOffset)});
        }
    }
    if (channels.ratio) {
        header.push_back({"ratio", ratioName(*channels.ratio)});
    }
    header.push_back({"interval_s", std::to_string(run.plan().intervalSec)});
    header.push_back({"started", isoTimeWithOffset(run.startedAt())});
    return header;
}

// Puts the end time first, then the row count if there are several channels, then the figures
// channel by channel in the order given. The other overload passes its single channel through
// here, so both produce lines of the same form.
std::vector<CsvHeaderLine> runResultHeader(const std::optional<QDateTime>& endedAt,
                                           std::int64_t rows,
                                           std::span<const ChannelFigures> channels) {
    std::vector<CsvHeaderLine> header{
        {"ended", endedAt ? isoTimeWithOffset(*endedAt) : kFigureNotAvailable}};
    // With one channel or none, rows is not written by this function; only the channel's own
    // figures follow the end time.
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

std::vector<CsvHeaderLine> runResultHeader(const RunRecorder& run) {
    // The column name is left empty because the run is passed on as a single channel. The span
    // below points at this local, which lives until the call has returned its own vector.
    const ChannelFigures channel{{}, runFigures(run.statistics(), run.missedPoints())};
    return runResultHeader(run.endedAt(), run.points().count(), std::span(&channel, 1));
}

std::vector<CsvHeaderLine> runCsvHeader(const RunRecorder& run, const Meter& meter) {
    // The start lines must come first, as the result lines are appended behind them.
    std::vector<CsvHeaderLine> header = runStartHeader(run, runChannelsOf(meter));
    const std::vector<CsvHeaderLine> result = runResultHeader(run);
    header.insert(header.end(), result.begin(), result.end());
    return header;
}

// SPDX-License-Identifier: MIT
#include "statistics_channel.h"

// Lists a run's channels as one entry for each meter, or a single unnamed one when the run names
// none, with the ratio last. StatisticsWindow uses an entry's place as the channel's number, so
// the order matters.
std::vector<StatisticsChannel> statisticsChannels(const RunChannels& channels,
                                                  PowerUnit unnamedMeterUnit) {
    std::vector<StatisticsChannel> listed;
    if (channels.meters.empty()) {
        listed.push_back({QString(), unnamedMeterUnit});
    }
    for (const BenchMeter& meter : channels.meters) {
        listed.push_back({QString::fromStdString(meter.port), meter.unit});
    }
    if (channels.ratio) {
        listed.push_back({QString::fromStdString(ratioName(*channels.ratio)), std::nullopt});
    }
    return listed;
}

// SPDX-License-Identifier: MIT
// A run's channels: the bench's meters in order and then the ratio, the meters a ratio names, and
// the benches that cannot be recorded.
#include "run_channels.h"

#include <gtest/gtest.h>

namespace run_channels_test {
namespace {

// Checks how a bench's meters and an optional ratio map to numbered channels, and which
// combinations channelsValid turns down. The meters take the first channels in bench order and the
// ratio the one after them, while a ratio names its meters by port and is resolved to their
// positions. These three meters are shared by the tables of both tests.
const BenchMeter kCom1{"COM1", PowerUnit::Milliwatt};
const BenchMeter kCom3{"COM3", PowerUnit::Watt};
const BenchMeter kCom4{"COM4", PowerUnit::Milliwatt};

TEST(RunChannels, AreTheMetersInBenchOrderThenTheRatio) {
    struct Case {
        const char* what;
        RunChannels channels;
        std::size_t meters;
        std::size_t count;
        std::optional<std::size_t> ratioChannel;
        std::optional<RatioMeters> ratioMeters;
    };
    // In the last case COM4 over COM1 resolves to positions 2 and 0 in the list, and the ratio
    // takes channel 3, right after meters 0 to 2. An empty list still counts as one meter.
    const Case cases[] = {
        {"one meter not named", {}, 1, 1, std::nullopt, std::nullopt},
        {"one named meter", {{kCom3}, std::nullopt}, 1, 1, std::nullopt, std::nullopt},
        {"three meters", {{kCom1, kCom3, kCom4}, std::nullopt}, 3, 3, std::nullopt, std::nullopt},
        {"three meters and a ratio",
         {{kCom1, kCom3, kCom4}, RatioChoice{"COM4", "COM1"}},
         3,
         4,
         3,
         RatioMeters{2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.channels.meterCount(), c.meters);
        EXPECT_EQ(c.channels.count(), c.count);
        EXPECT_EQ(c.channels.ratioChannel(), c.ratioChannel);
        EXPECT_EQ(ratioMeters(c.channels), c.ratioMeters);
        EXPECT_TRUE(channelsValid(c.channels));
    }
}

TEST(RunChannels, ThatCannotBeRecordedAreNotValid) {
    struct Case {
        const char* what;
        RunChannels channels;
    };
    // Every row breaks one rule. The repeated COM1 has a different unit from the first, so it is
    // the port alone that makes two meters clash.
    const Case cases[] = {
        {"two meters on one port", {{kCom1, kCom3, {"COM1", PowerUnit::Watt}}, std::nullopt}},
        {"a meter without a port", {{kCom1, {"", PowerUnit::Watt}}, std::nullopt}},
        {"a ratio of a port not on the bench", {{kCom1, kCom3}, RatioChoice{"COM2", "COM1"}}},
        {"a ratio of a meter over itself", {{kCom1, kCom3}, RatioChoice{"COM3", "COM3"}}},
        {"a ratio without named meters", {{}, RatioChoice{"COM3", "COM1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(channelsValid(c.channels));
    }
    RunChannels full;
    // The ports are numbered from 1 to keep them distinct, as a repeated port would make the bench
    // invalid before its size was tested.
    for (std::size_t i = 1; i <= kMaxBenchMeters; ++i) {
        full.meters.push_back({"COM" + std::to_string(i), PowerUnit::Milliwatt});
    }
    EXPECT_TRUE(channelsValid(full));
    full.meters.push_back({"COM99", PowerUnit::Milliwatt});
    EXPECT_FALSE(channelsValid(full)) << "a bench beyond its most meters";
}

} // namespace
} // namespace run_channels_test

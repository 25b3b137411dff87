// SPDX-License-Identifier: MIT
// The readings a page that joins is sent: the last ten minutes by the clock, in the meter's
// present unit, bounded in number whatever the pace, written as one message.
#include "fake_clock.h"
#include "reading_history.h"

#include <gtest/gtest.h>

namespace reading_history_test {
namespace {

using namespace std::chrono_literals;

class History : public testing::Test {
protected:
    // A reading taken `ago` before the clock's present.
    ReadingEvent takenAgo(double power, std::chrono::milliseconds ago) const {
        return {power, clock.wallTimeMs() - ago.count()};
    }
    static std::string messageOf(std::initializer_list<ReadingEvent> readings, const char* unit) {
        QByteArray rows;
        for (const ReadingEvent& reading : readings) {
            rows += (rows.isEmpty() ? "[" : ",[") + QByteArray::number(reading.power) + ',' +
                    QByteArray::number(reading.clockMs) + ']';
        }
        return ("{\"event\":\"history\",\"unit\":\"" + QByteArray(unit) + "\",\"readings\":[" +
                rows + "]}")
            .toStdString();
    }
    // The message, or "nothing".
    static std::string text(const std::optional<QByteArray>& message) {
        return message ? message->toStdString() : "nothing";
    }

    FakeClock clock;
};

TEST_F(History, KeepsTheLastTenMinutesByTheClock) {
    ReadingHistory history(clock);
    EXPECT_EQ(text(history.message(PowerUnit::Milliwatt)), "nothing") << "no reading yet";
    const ReadingEvent old = takenAgo(99.5, 10min + 1ms);
    const ReadingEvent earlier = takenAgo(51.71, 9min);
    const ReadingEvent last = takenAgo(0.102, 1s);
    for (const ReadingEvent& reading : {old, earlier, last}) {
        history.add(reading, PowerUnit::Milliwatt);
    }
    EXPECT_EQ(text(history.message(PowerUnit::Milliwatt)), messageOf({earlier, last}, "mW"));
    // The meter lost: no reading comes, and the ten minutes go on.
    clock.advance(2min);
    EXPECT_EQ(text(history.message(PowerUnit::Milliwatt)), messageOf({last}, "mW"));
    clock.advance(8min);
    EXPECT_EQ(text(history.message(PowerUnit::Milliwatt)), "nothing");
}

TEST_F(History, KeepsOnlyTheMetersPresentUnit) {
    ReadingHistory history(clock);
    const ReadingEvent inWatts = takenAgo(0.2, 2s);
    history.add(takenAgo(200, 3s), PowerUnit::Milliwatt);
    history.add(inWatts, PowerUnit::Watt);
    EXPECT_EQ(text(history.message(PowerUnit::Watt)), messageOf({inWatts}, "W"));
    // Told in mW, the meter has changed unit since: the chart starts afresh.
    EXPECT_EQ(text(history.message(PowerUnit::Milliwatt)), "nothing");
}

TEST_F(History, HoldsAtMostItsBoundWhateverThePace) {
    ReadingHistory history(clock, 3);
    for (int i = 5; i > 0; --i) {
        history.add(takenAgo(i, std::chrono::milliseconds(i)), PowerUnit::Milliwatt);
    }
    EXPECT_EQ(text(history.message(PowerUnit::Milliwatt)),
              messageOf({takenAgo(3, 3ms), takenAgo(2, 2ms), takenAgo(1, 1ms)}, "mW"));
}

} // namespace
} // namespace reading_history_test

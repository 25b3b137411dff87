// SPDX-License-Identifier: MIT
// The chart's caption of a recorded point: its number, running and clock times, and value in the
// unit.
#include "point_caption.h"

#include "clock.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

namespace point_caption_test {
namespace {

// The whole caption is compared as one string, so the order of its four lines, the labels, the
// line breaks and the spacing are all fixed here, not just the numbers.
TEST(PointCaption, TellsNumberTimesAndTheValueAsTheMeterGaveIt) {
    // A QDateTime built without a time zone is in local time. The expected clock text therefore
    // holds in whatever zone the test runs, provided the caption is formatted in local time too.
    const auto clockMs = [](int hour, int minute, int second, int msec) {
        return QDateTime(QDate(2026, 12, 15), QTime(hour, minute, second, msec))
            .toMSecsSinceEpoch();
    };
    // Time is rounded to three decimals, so 28800.1236 becomes 28800.124 and 3.0004 becomes 3.000.
    // The value keeps the digits it has: 9999.0 reads 9999 with no padding, and 0.000123 is not
    // turned into exponent form.
    const struct {
        std::int64_t number;
        double timeSec;
        std::int64_t clockMs;
        double value;
        PowerUnit unit;
        const char* caption;
    } cases[] = {
        {0, 0.0, clockMs(9, 5, 0, 0), 200.123, PowerUnit::Milliwatt,
         "Point 0\nTime 0.000 s\nClock 2026-12-15 09:05:00.000\nPower 200.123 mW"},
        {41, 10.25, clockMs(23, 59, 59, 999), 1.5, PowerUnit::Watt,
         "Point 41\nTime 10.250 s\nClock 2026-12-15 23:59:59.999\nPower 1.5 W"},
        {7, 3.0004, clockMs(12, 0, 30, 7), 0.000123, PowerUnit::Watt,
         "Point 7\nTime 3.000 s\nClock 2026-12-15 12:00:30.007\nPower 0.000123 W"},
        {999999, 28800.1236, clockMs(17, 0, 0, 124), 9999.0, PowerUnit::Milliwatt,
         "Point 999999\nTime 28800.124 s\nClock 2026-12-15 17:00:00.124\nPower 9999 mW"},
        {3, 1.0, clockMs(1, 2, 3, 40), -9.999, PowerUnit::Milliwatt,
         "Point 3\nTime 1.000 s\nClock 2026-12-15 01:02:03.040\nPower -9.999 mW"},
        {5, 2.0, clockMs(8, 0, 0, 500), 1234.5678901, PowerUnit::Milliwatt,
         "Point 5\nTime 2.000 s\nClock 2026-12-15 08:00:00.500\nPower 1234.5678901 mW"},
        // A point read back from a data file, which keeps no clock time.
        {2, 120.0, kUnknownWallTimeMs, 12.5, PowerUnit::Milliwatt,
         "Point 2\nTime 120.000 s\nClock n/a\nPower 12.5 mW"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pointCaption(c.number, c.timeSec, c.clockMs, c.value, c.unit).toStdString(),
                  c.caption);
    }
}

// This overload takes the quantity and the unit as text, so the last line can read Ratio and %
// where the PowerUnit overload writes Power and mW or W.
TEST(PointCaption, NamesTheChannelsQuantityAndSaysWhenACellHasNoNumber) {
    EXPECT_EQ(
        pointCaption(4, 2.0, kUnknownWallTimeMs, 49.5, QStringLiteral("Ratio"), QStringLiteral("%"))
            .toStdString(),
        "Point 4\nTime 2.000 s\nClock n/a\nRatio 49.5 %");
    // NaN marks the missing reading. The unit goes with the number: the line ends at n/a, not n/a
    // W.
    EXPECT_EQ(pointCaption(4, 2.0, kUnknownWallTimeMs, std::nan(""), PowerUnit::Watt).toStdString(),
              "Point 4\nTime 2.000 s\nClock n/a\nPower n/a")
        << "a meter that gave no reading for the point";
}

} // namespace
} // namespace point_caption_test

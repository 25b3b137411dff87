// SPDX-License-Identifier: MIT
// The chart's caption of a recorded point: its number, running time and value in the unit.
#include "point_caption.h"

#include <gtest/gtest.h>

TEST(PointCaption, TellsNumberTimeAndTheValueAsTheMeterGaveIt) {
    const struct {
        std::int64_t number;
        double timeSec;
        double value;
        PowerUnit unit;
        const char* caption;
    } cases[] = {
        {0, 0.0, 200.123, PowerUnit::Milliwatt, "Point 0\nTime 0.000 s\nPower 200.123 mW"},
        {41, 10.25, 1.5, PowerUnit::Watt, "Point 41\nTime 10.250 s\nPower 1.5 W"},
        {7, 3.0004, 0.000123, PowerUnit::Watt, "Point 7\nTime 3.000 s\nPower 0.000123 W"},
        {999999, 28800.1236, 9999.0, PowerUnit::Milliwatt,
         "Point 999999\nTime 28800.124 s\nPower 9999 mW"},
        {3, 1.0, -9.999, PowerUnit::Milliwatt, "Point 3\nTime 1.000 s\nPower -9.999 mW"},
        {5, 2.0, 1234.5678901, PowerUnit::Milliwatt,
         "Point 5\nTime 2.000 s\nPower 1234.5678901 mW"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pointCaption(c.number, c.timeSec, c.value, c.unit).toStdString(), c.caption);
    }
}

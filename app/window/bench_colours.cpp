// SPDX-License-Identifier: MIT
#include "bench_colours.h"

#include <algorithm>

QColor freeMeterColour(const std::vector<QColor>& taken) {
    const auto free = std::ranges::find_if(kMeterColours, [&](const QColor& colour) {
        return std::ranges::find(taken, colour) == taken.end();
    });
    // A full bench takes no meter, so a colour is always free; the last one stands in otherwise.
    return free != kMeterColours.end() ? *free : kMeterColours.back();
}

// SPDX-License-Identifier: MIT
#include "bench_colours.h"

#include <algorithm>
#include <cstdio>

MeterColour freeMeterColour(const std::vector<MeterColour>& taken) {
    const auto free = std::ranges::find_if(kMeterColours, [&](const MeterColour& colour) {
        return std::ranges::find(taken, colour) == taken.end();
    });
    // A full bench takes no meter, so a colour is always free; the last one stands in otherwise.
    return free != kMeterColours.end() ? *free : kMeterColours.back();
}

std::string cssColour(const MeterColour& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

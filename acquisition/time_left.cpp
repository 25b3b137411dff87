// SPDX-License-Identifier: MIT
// The time a run still needs, as a whole number and its unit.
#include "time_left.h"

#include "reading_rate.h"
#include "run_settings.h"

#include <array>
#include <cstddef>

namespace {

// Each unit's name, in the order of TimeUnit: the window's label and the command line's symbol.
struct TimeUnitNames {
    std::string_view label;
    const char* symbol;
};
constexpr std::array<TimeUnitNames, 3> kTimeUnitNames{{
    {"Snd ", "s"},
    {"Min ", "min"},
    {"Hrs ", "h"},
}};

} // namespace

TimeLeft timeLeft(std::int32_t pointsLeft, std::uint16_t intervalSec) {
    const std::int64_t seconds = intervalSec == 0 ? secondsOfPointsAtEveryReading(pointsLeft)
                                                  : std::int64_t{pointsLeft} * intervalSec;
    if (seconds >= 3600) {
        return {seconds / 3600, TimeUnit::Hours};
    }
    if (seconds >= 60) {
        return {seconds / 60, TimeUnit::Minutes};
    }
    return {seconds, TimeUnit::Seconds};
}

std::string_view timeUnitLabel(TimeUnit unit) {
    return kTimeUnitNames[static_cast<std::size_t>(unit)].label;
}

std::string_view timeUnitLabel(int unitIndex) {
    switch (unitIndex) {
    case kSecondsUnit:
        return timeUnitLabel(TimeUnit::Seconds);
    case kMinutesUnit:
        return timeUnitLabel(TimeUnit::Minutes);
    default:
        return timeUnitLabel(TimeUnit::Hours);
    }
}

const char* timeUnitSymbol(TimeUnit unit) {
    return kTimeUnitNames[static_cast<std::size_t>(unit)].symbol;
}

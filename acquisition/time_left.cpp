// SPDX-License-Identifier: MIT
// The time a run still needs, as a whole number with its unit label.
#include "time_left.h"

#include "reading_rate.h"
#include "run_settings.h"

namespace {

constexpr std::string_view kSecondsLabel = "Snd ";
constexpr std::string_view kMinutesLabel = "Min ";
constexpr std::string_view kHoursLabel = "Hrs ";

} // namespace

TimeLeft timeLeft(std::int32_t pointsLeft, std::uint16_t intervalSec) {
    const std::int64_t seconds = intervalSec == 0 ? secondsOfPointsAtEveryReading(pointsLeft)
                                                  : std::int64_t{pointsLeft} * intervalSec;
    if (seconds >= 3600) {
        return {seconds / 3600, kHoursLabel};
    }
    if (seconds >= 60) {
        return {seconds / 60, kMinutesLabel};
    }
    return {seconds, kSecondsLabel};
}

std::string_view timeUnitLabel(int unitIndex) {
    switch (unitIndex) {
    case kSecondsUnit:
        return kSecondsLabel;
    case kMinutesUnit:
        return kMinutesLabel;
    default:
        return kHoursLabel;
    }
}

// SPDX-License-Identifier: MIT
// The rules that keep a run's interval, total time and total points consistent and in bounds.
#include "run_settings.h"

#include "reading_rate.h"

#include <limits>

namespace {

// Range-checks the entries for a run and derives its total seconds and total points from each
// other. Entries arrive as 64-bit integers and are narrowed only after their check; an empty
// optional means the value is refused. Both ways of setting the points go through runFits, and
// that bound is what lets totalSecondsFromPoints narrow its product without a check. No state is
// kept here, so the caller passes in the current interval and total.
constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSecondsPerMinute = 60;
constexpr std::int32_t kSecondsPerHour = 3600;
constexpr std::int32_t kHoursFromSeconds = 36000;
constexpr std::int32_t kMinutesFromSeconds = 600;

bool runFits(std::int64_t points, std::uint16_t intervalSec) {
    // The bound on points comes first, so the 64-bit product cannot overflow whatever the entry.
    // With interval 0 the product is 0 and only the bound on points counts.
    return points >= 0 && points <= kMaxPoints && points * intervalSec <= kMaxInt32;
}

// The float form rounds half up exactly for every non-negative whole number of seconds.
std::int32_t roundedQuotient(std::int32_t totalSeconds, std::int32_t divisor) {
    return static_cast<std::int32_t>(totalSeconds * (1.0 / divisor) + 0.5);
}

} // namespace

std::optional<std::uint16_t> intervalFromEntry(std::int64_t entry) {
    if (entry < 0 || entry > kMaxIntervalSec) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(entry);
}

std::optional<std::int32_t> timeValueFromEntry(std::int64_t entry) {
    if (entry < 0 || entry > kMaxTimeValue) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(entry);
}

std::optional<std::int32_t> totalPointsFromEntry(std::int64_t entry, std::uint16_t intervalSec) {
    if (!runFits(entry, intervalSec)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(entry);
}

std::optional<std::int32_t> totalSecondsFromTime(std::int32_t timeValue, int unitIndex,
                                                 std::int32_t currentTotalSeconds) {
    std::int64_t factor = 0;
    switch (unitIndex) {
    case kSecondsUnit:
        factor = 1;
        break;
    case kMinutesUnit:
        factor = kSecondsPerMinute;
        break;
    case kHoursUnit:
        factor = kSecondsPerHour;
        break;
    default:
        return currentTotalSeconds;
    }
    // The 64-bit factor widens the product: 596523 hours give 2147482800 s and fit, 596524 give
    // 2147486400 s and are refused.
    const std::int64_t totalSeconds = timeValue * factor;
    if (totalSeconds < std::numeric_limits<std::int32_t>::min() || totalSeconds > kMaxInt32) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(totalSeconds);
}

std::optional<std::int32_t> totalPointsFromSeconds(std::int32_t totalSeconds,
                                                   std::uint16_t intervalSec) {
    // Whole division drops a last partial interval: 125 s at 60 s gives 2 points, which
    // totalSecondsFromPoints turns back into 120 s, not 125.
    const std::int64_t points = intervalSec == 0 ? pointsInSecondsAtEveryReading(totalSeconds)
                                                 : std::int64_t{totalSeconds} / intervalSec;
    if (!runFits(points, intervalSec)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(points);
}

std::int32_t totalSecondsFromPoints(std::int32_t totalPoints, std::uint16_t intervalSec) {
    const std::int64_t seconds = intervalSec == 0 ? secondsOfPointsAtEveryReading(totalPoints)
                                                  : std::int64_t{totalPoints} * intervalSec;
    return static_cast<std::int32_t>(seconds);
}

TimeInUnit timeInUnitFromSeconds(std::int32_t totalSeconds) {
    // Hours are tested first, since such a total passes the minutes test too. Each limit is ten of
    // its unit, so a rounded value is never below 10; 599 s stays in seconds, exact.
    if (totalSeconds >= kHoursFromSeconds) {
        return {roundedQuotient(totalSeconds, kSecondsPerHour), kHoursUnit};
    }
    if (totalSeconds >= kMinutesFromSeconds) {
        return {roundedQuotient(totalSeconds, kSecondsPerMinute), kMinutesUnit};
    }
    return {totalSeconds, kSecondsUnit};
}

// SPDX-License-Identifier: MIT
// A moment as ISO 8601 local time with milliseconds and its UTC offset.
#include "iso_time.h"

#include <cstdio>
#include <cstdlib>

std::string isoTimeWithOffset(const QDateTime& moment) {
    const QDate date = moment.date();
    const QTime time = moment.time();
    const int offsetSeconds = moment.offsetFromUtc();
    const int offsetMinutes = std::abs(offsetSeconds) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", date.year(),
                  date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec(),
                  offsetSeconds < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
    return text;
}

long long epochNanoseconds(const QDateTime& moment) {
    constexpr long long kNanosecondsPerMillisecond = 1'000'000;
    return static_cast<long long>(moment.toMSecsSinceEpoch()) * kNanosecondsPerMillisecond;
}

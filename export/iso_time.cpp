// SPDX-License-Identifier: MIT
// A moment as ISO 8601 local time with milliseconds and its UTC offset.
#include "iso_time.h"

#include <cstdlib>

namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kMsPerQuarterHour = 900'000;

// Division that rounds towards minus infinity, for moments before the epoch.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

char* putDigits(char* out, std::int64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + count;
}

char* putChar(char* out, char c) {
    *out = c;
    return out + 1;
}

// The 29 characters of the wall-clock time `localMs` (milliseconds since the epoch as the clock
// on the wall reads them) at `offsetSeconds` from UTC. The date follows from the day number by
// the proleptic Gregorian calendar's 400-year cycle of 146,097 days.
char* putIsoTime(char* out, std::int64_t localMs, int offsetSeconds) {
    const std::int64_t day = floorDiv(localMs, kMsPerDay);
    const std::int64_t msOfDay = localMs - day * kMsPerDay;
    const std::int64_t shifted = day + 719'468; // days from 0000-03-01
    const std::int64_t era = floorDiv(shifted, 146'097);
    const std::int64_t dayOfEra = shifted - era * 146'097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const std::int64_t dayOfMonth = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    out = putChar(putDigits(out, year, 4), '-');
    out = putChar(putDigits(out, month, 2), '-');
    out = putChar(putDigits(out, dayOfMonth, 2), 'T');
    out = putChar(putDigits(out, msOfDay / 3'600'000, 2), ':');
    out = putChar(putDigits(out, msOfDay / 60'000 % 60, 2), ':');
    out = putChar(putDigits(out, msOfDay / kMsPerSecond % 60, 2), '.');
    out = putDigits(out, msOfDay % kMsPerSecond, 3);
    const int offsetMinutes = std::abs(offsetSeconds) / 60;
    out = putChar(out, offsetSeconds < 0 ? '-' : '+');
    out = putChar(putDigits(out, offsetMinutes / 60, 2), ':');
    return putDigits(out, offsetMinutes % 60, 2);
}

} // namespace

std::string isoTimeWithOffset(const QDateTime& moment) {
    const int offsetSeconds = moment.offsetFromUtc();
    char text[kIsoTimeLength];
    const char* end =
        putIsoTime(text, moment.toMSecsSinceEpoch() + offsetSeconds * kMsPerSecond, offsetSeconds);
    return std::string(static_cast<const char*>(text), end);
}

long long epochNanoseconds(const QDateTime& moment) {
    constexpr long long kNanosecondsPerMillisecond = 1'000'000;
    return static_cast<long long>(moment.toMSecsSinceEpoch()) * kNanosecondsPerMillisecond;
}

char* LocalIsoTimes::put(char* out, std::int64_t msSinceEpoch) {
    const std::int64_t quarterHour = floorDiv(msSinceEpoch, kMsPerQuarterHour);
    if (quarterHour != m_quarterHour) {
        m_quarterHour = quarterHour;
        m_offsetSeconds = QDateTime::fromMSecsSinceEpoch(msSinceEpoch).offsetFromUtc();
    }
    return putIsoTime(out, msSinceEpoch + m_offsetSeconds * kMsPerSecond, m_offsetSeconds);
}

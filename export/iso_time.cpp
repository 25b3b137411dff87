// SPDX-License-Identifier: MIT
// A moment as ISO 8601 local time with milliseconds and its UTC offset.
#include "iso_time.h"

#include <cstdlib>

namespace {

// Converts between instants in milliseconds since the epoch and fixed-width text, using integer
// arithmetic on day numbers. Both writers, isoTimeWithOffset and LocalIsoTimes::put, get the UTC
// offset from Qt, add it to the instant and hand the sum to putIsoTime. The parser goes the other
// way: it checks fixed positions, rebuilds local milliseconds through daysFromCivil and subtracts
// the offset. LocalIsoTimes keeps the last quarter hour and its offset between calls, so moments
// close together share one lookup.
constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kMsPerQuarterHour = 900'000;

// Division that rounds towards minus infinity, for moments before the epoch.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    // C++ division truncates towards zero, so -1 / 86'400'000 gives 0; since 0 is above -1, the
    // result drops to -1, the day before the epoch. This holds for positive divisors.
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// Fills from the last digit backwards with leading zeros, 7 in three places giving "007". The
// value must not be negative and must fit in `count` digits.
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
    // Counting years from 1 March puts the leap day last, so it shifts no other month. Day 0 gives
    // 719,468: era 4, day 135,080 of the era, year 369, day 306, month 10 from March, hence 1
    // January 1970.
    const std::int64_t shifted = day + 719'468; // days from 0000-03-01
    const std::int64_t era = floorDiv(shifted, 146'097);
    const std::int64_t dayOfEra = shifted - era * 146'097;
    // Takes the leap days out before dividing by 365. On an era's last day, 146,096, this is
    // 145,999 / 365 = 399; without the last term it would be 400, a year too far.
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
    // The sign is written separately, so the digits need the absolute value: -12,600 seconds
    // becomes 210 minutes, then "-03:30". Odd seconds of an offset are dropped.
    const int offsetMinutes = std::abs(offsetSeconds) / 60;
    out = putChar(out, offsetSeconds < 0 ? '-' : '+');
    out = putChar(putDigits(out, offsetMinutes / 60, 2), ':');
    return putDigits(out, offsetMinutes % 60, 2);
}

// The day number of a date of the proleptic Gregorian calendar, the inverse of putIsoTime's.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // January and February belong to the year before, as years here begin in March.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

int daysInMonth(std::int64_t year, std::int64_t month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The `count` digits at `at`, or -1 when one of them is not a digit.
std::int64_t digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    std::int64_t value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// The length is tested first, so every fixed index here and in digitsAt stays inside the text.
std::optional<IsoMoment> parseIsoTimeWithOffset(std::string_view text) {
    // "2026-12-15T16:54:03.412+01:00": the separators at their places, digits between them.
    if (text.size() != kIsoTimeLength || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != '.' ||
        (text[23] != '+' && text[23] != '-') || text[26] != ':') {
        return std::nullopt;
    }
    const std::int64_t year = digitsAt(text, 0, 4);
    const std::int64_t month = digitsAt(text, 5, 2);
    const std::int64_t day = digitsAt(text, 8, 2);
    const std::int64_t hour = digitsAt(text, 11, 2);
    const std::int64_t minute = digitsAt(text, 14, 2);
    const std::int64_t second = digitsAt(text, 17, 2);
    const std::int64_t ms = digitsAt(text, 20, 3);
    const std::int64_t offsetHours = digitsAt(text, 24, 2);
    const std::int64_t offsetMinutes = digitsAt(text, 27, 2);
    // The -1 from digitsAt fails these lower bounds too. The day's upper bound comes last because
    // daysInMonth indexes its table by a month already known to be 1 to 12.
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59 || ms < 0 || offsetHours < 0 || offsetHours > 23 ||
        offsetMinutes < 0 || offsetMinutes > 59 || day > daysInMonth(year, month)) {
        return std::nullopt;
    }
    const int offsetSeconds =
        static_cast<int>((offsetHours * 60 + offsetMinutes) * 60) * (text[23] == '-' ? -1 : 1);
    const std::int64_t localMs = daysFromCivil(year, month, day) * kMsPerDay +
                                 ((hour * 60 + minute) * 60 + second) * kMsPerSecond + ms;
    // Local time minus offset is the instant: 16:54 at +01:00 is 15:54 UTC.
    return IsoMoment{localMs - offsetSeconds * kMsPerSecond, offsetSeconds};
}

std::string isoTimeWithOffset(const QDateTime& moment) {
    const int offsetSeconds = moment.offsetFromUtc();
    char text[kIsoTimeLength];
    const char* end =
        putIsoTime(text, moment.toMSecsSinceEpoch() + offsetSeconds * kMsPerSecond, offsetSeconds);
    // The buffer has no terminating zero, so the string is built from both ends.
    return std::string(static_cast<const char*>(text), end);
}

long long epochNanoseconds(const QDateTime& moment) {
    constexpr long long kNanosecondsPerMillisecond = 1'000'000;
    // The product fits 64 bits for about 292 years either side of the epoch.
    return static_cast<long long>(moment.toMSecsSinceEpoch()) * kNanosecondsPerMillisecond;
}

char* LocalIsoTimes::put(char* out, std::int64_t msSinceEpoch) {
    const std::int64_t quarterHour = floorDiv(msSinceEpoch, kMsPerQuarterHour);
    // The initial minimum value equals no possible quotient, so the first call always looks the
    // offset up.
    if (quarterHour != m_quarterHour) {
        m_quarterHour = quarterHour;
        m_offsetSeconds = QDateTime::fromMSecsSinceEpoch(msSinceEpoch).offsetFromUtc();
    }
    return putIsoTime(out, msSinceEpoch + m_offsetSeconds * kMsPerSecond, m_offsetSeconds);
}

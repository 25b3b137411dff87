// SPDX-License-Identifier: MIT
// A moment as ISO 8601 local time with milliseconds and its offset from UTC, the form every
// line the command line prints and every CSV row carries.
#pragma once

#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// "2026-12-15T16:54:03.412+01:00" has 29 characters for years 0 to 9999.
constexpr std::size_t kIsoTimeLength = 29;

// "2026-12-15T16:54:03.412+01:00": the date and time as `moment` holds them (local time for a
// local moment) and their offset from UTC, "+00:00" for UTC itself. Always 29 characters for
// years 0 to 9999.
std::string isoTimeWithOffset(const QDateTime& moment);

// A moment read back from its text: when it was, and the offset from UTC it was written with.
struct IsoMoment {
    std::int64_t msSinceEpoch = 0;
    int offsetSeconds = 0;
};

// The moment of a text exactly as isoTimeWithOffset writes it, a real date and time with an
// offset of less than a day; nothing for any other text.
std::optional<IsoMoment> parseIsoTimeWithOffset(std::string_view text);

// Nanoseconds since the Unix epoch, whole milliseconds as the clock gives them: the time stamp
// of InfluxDB's line protocol.
long long epochNanoseconds(const QDateTime& moment);

// The same text for many moments of this machine's local time, given as milliseconds since the
// epoch, at a small part of the cost of a date object each: the offset from UTC is looked up once
// a quarter of an hour, the least step by which any time zone's offset changes.
class LocalIsoTimes {
public:
    // Writes the moment's 29 characters at `out` and gives the end of what it wrote.
    char* put(char* out, std::int64_t msSinceEpoch);

private:
    std::int64_t m_quarterHour = std::numeric_limits<std::int64_t>::min();
    int m_offsetSeconds = 0;
};

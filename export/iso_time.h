// SPDX-License-Identifier: MIT
// A moment as ISO 8601 local time with milliseconds and its offset from UTC, the form every
// line the command line prints and every CSV row carries.
#pragma once

#include <QDateTime>
#include <string>

// "2026-12-15T16:54:03.412+01:00": the date and time as `moment` holds them (local time for a
// local moment) and their offset from UTC, "+00:00" for UTC itself. Always 29 characters for
// years 0 to 9999.
std::string isoTimeWithOffset(const QDateTime& moment);

// Nanoseconds since the Unix epoch, whole milliseconds as the clock gives them: the time stamp
// of InfluxDB's line protocol.
long long epochNanoseconds(const QDateTime& moment);

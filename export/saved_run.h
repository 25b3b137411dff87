// SPDX-License-Identifier: MIT
// A run read back from a file the program wrote: the CSV with times (saved whole, or a run's
// journal written as the run went) or the plain data file, refused with its line when damaged.
#pragma once

#include "exceptions.h"
#include "power_unit.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The two forms of file, told apart by their content whatever the file is named.
enum class SavedRunForm { CsvWithTimes, DataFile };

struct SavedRun {
    SavedRunForm form = SavedRunForm::CsvWithTimes;
    // As the meter gave them, in `unit`.
    std::vector<double> values;
    // Each point's running seconds: a data file's x column.
    std::vector<double> timesSec;
    // Each point's clock time in milliseconds since the epoch; empty for a data file, and for a
    // CSV whose rows say "n/a" (a run read from a data file and saved again). Written
    // again, they show in this machine's local time, whatever offset the file was written with.
    std::vector<std::int64_t> clockTimesMs;
    // The header's interval (0 without one). For a data file with whole seconds, the largest step
    // all its times are multiples of, gaps or not (1 when they are all 0); 0 for its form with two
    // decimals.
    std::uint16_t intervalSec = 0;
    // Nothing for a data file, which does not say.
    std::optional<PowerUnit> unit;
    // The header's port line, empty without one.
    QString port;
    // The header's start and end; nothing without them or where they read "n/a".
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> endedAt;
    // The "# key: value" lines as read, in order.
    std::vector<std::pair<QString, QString>> header;
    // The last line had no line end, so a crash cut it while the run was written point by point;
    // it was left out.
    bool tornLastLineDropped = false;

    // The value of the first header line with this key.
    std::optional<QString> headerValue(QStringView key) const;
    // The points its run missed: the header's count when it has one; otherwise, at an interval,
    // the points due up to the last one that are not in the file (a journal's or a data file's
    // holes); none at interval 0, where every reading was a point.
    std::int64_t missedPoints() const;
};

// Why a file could not be read: what() and Message() read "<file>: line <N>: <reason>", or
// "<file>: <reason>" for a fault of the file as a whole (line 0).
class SavedRunError : public Exception {
public:
    SavedRunError(QString file, std::int64_t line, QString reason);
    const QString& file() const { return m_file; }
    std::int64_t line() const { return m_line; }
    const QString& reason() const { return m_reason; }

private:
    QString m_file;
    std::int64_t m_line = 0;
    QString m_reason;
};

// Whether a file is named as a run's journal ("run-YYYYMMDD-HHMMSS[-N].csv" or an earlier
// version's ".txt"), which was written point by point as its run went.
enum class SavedRunName { Other, Journal };

// Reads the run in the file at `path`. `maxPoints` is the most points a run holds
// (RunRecorder::kMaxRunPoints); a file with more, or larger than such a run's file can be
// (checked before reading), is refused. Throws SavedRunError.
SavedRun readSavedRun(const QString& path, std::int64_t maxPoints);

// The same from the file's bytes; the error names no file. A file written point by point as its
// run went may end in a line a crash cut, without its line end: that line is dropped. A CSV says
// so itself (its header has no "points" line, which a file written whole always has); a data
// file only by its journal's name. Any other line that cannot be read is refused.
SavedRun parseSavedRun(std::string_view content, std::int64_t maxPoints, SavedRunName name);

// The largest file a run of `maxPoints` points is read from: room for every row the program
// writes and a header.
std::int64_t savedRunMaxBytes(std::int64_t maxPoints);

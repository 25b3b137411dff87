// SPDX-License-Identifier: MIT
// A run read back from a file the program wrote: the CSV with times (saved whole, or a run's
// journal written as the run went) or the plain data file, refused with its line when damaged.
#pragma once

#include "csv_columns.h"
#include "exceptions.h"
#include "power_unit.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The two forms of file, told apart by their content whatever the file is named.
enum class SavedRunForm { CsvWithTimes, DataFile };

// One column of a run: a meter's powers, or the ratio of two meters in percent.
struct SavedChannel {
    // "power_COM1_mW", "power_mW" for a run of one meter, "ratio_COM3_COM1_pct"; empty for a data
    // file, which names no column.
    std::string column;
    ChannelKind kind = ChannelKind::Power;
    // A meter's unit as its column names it; nothing for the ratio, and for a data file, which
    // does not say.
    std::optional<PowerUnit> unit;
    // The meter's port as its column names it ("COM1"); empty where the column names none.
    QString portName;
    // Its header's port line ("COM1 /dev/ttyUSB0 ..."), empty without one.
    QString port;
    // A value per row as the meter gave it, in `unit`, or the ratio in percent; NaN where an empty
    // cell says the channel had no number in that row.
    std::vector<double> values;
    // The header lines that describe this channel alone, with their keys without the column's
    // prefix ("mean" for "power_COM1_mW.mean"). Empty in a run of one channel, whose lines are all
    // the run's, unprefixed.
    std::vector<std::pair<QString, QString>> header;
};

struct SavedRun {
    SavedRunForm form = SavedRunForm::CsvWithTimes;
    // Its columns in the file's order: one for a data file or a run of one meter, each meter's
    // in bench order and then the ratio for a run of several. A run read has at least one, and a
    // meter's among them.
    std::vector<SavedChannel> channels;
    // Each row's running seconds: a data file's x column.
    std::vector<double> timesSec;
    // Each row's clock time in milliseconds since the epoch; empty for a data file, and for a
    // CSV whose rows say "n/a" (a run read from a data file and saved again). Written
    // again, they show in this machine's local time, whatever offset the file was written with.
    std::vector<std::int64_t> clockTimesMs;
    // The header's interval (0 without one). For a data file with whole seconds, the largest step
    // all its times are multiples of, gaps or not (1 when they are all 0); 0 for its form with two
    // decimals.
    std::uint16_t intervalSec = 0;
    // The header's ratio line, "COM3/COM1", empty without one.
    QString ratio;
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
    // The value of the line that describes the channel under this key: the key itself in a run of
    // one channel, prefixed by the channel's column in a run of several.
    std::optional<QString> channelHeaderValue(std::size_t channel, std::string_view key) const;
    // The points the channel missed: the header's count when it has one; otherwise its empty
    // cells and, at an interval, the rows due up to the last one that are not in the file (a
    // journal's or a data file's holes); at interval 0, where every reading was a row, its empty
    // cells alone.
    std::int64_t missedPoints(std::size_t channel = 0) const;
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
// (RunRecorder::kMaxRunPoints) and `maxChannels` the most channels (kMaxRunChannels); a file with
// more points, or larger than a run of them with the channels its column row declares (at most
// `maxChannels`) can fill, is refused: a file larger than the most channels allow before anything
// of it is read, a smaller one once its header is read and before its rows are. Throws
// SavedRunError.
SavedRun readSavedRun(const QString& path, std::int64_t maxPoints, std::size_t maxChannels);

// The same from the file's bytes; the error names no file. A file written point by point as its
// run went may end in a line a crash cut, without its line end: that line is dropped. A CSV says
// so itself (its header has no "points" line, which a file written whole always has); a data
// file only by its journal's name. Any other line that cannot be read is refused.
SavedRun parseSavedRun(std::string_view content, std::int64_t maxPoints, SavedRunName name);

// The largest file a run of `maxPoints` points and `channels` channels is read from: room for
// every row the program writes, with a cell for each channel, and a header.
std::int64_t savedRunMaxBytes(std::int64_t maxPoints, std::size_t channels);

// SPDX-License-Identifier: MIT
// Reads a run's data file back.
#include "saved_data_file_reader.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

constexpr std::string_view kBlanks = " \t";

struct DataLine {
    std::string_view time;
    std::string_view power;
};

// The time, blanks, the power, and blanks at most after it.
std::optional<DataLine> splitDataLine(std::string_view text) {
    const std::size_t timeEnd = text.find_first_of(kBlanks);
    const std::size_t powerStart = text.find_first_not_of(kBlanks, timeEnd);
    if (timeEnd == 0 || powerStart == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t powerEnd = std::min(text.find_first_of(kBlanks, powerStart), text.size());
    if (text.find_first_not_of(kBlanks, powerEnd) != std::string_view::npos) {
        return std::nullopt;
    }
    return DataLine{text.substr(0, timeEnd), text.substr(powerStart, powerEnd - powerStart)};
}

// The two forms of the time column: whole seconds with an interval, two decimals at interval 0.
enum class TimeForm { WholeSeconds, TwoDecimals };

TimeForm timeFormOf(std::string_view time) {
    return time.find('.') == std::string_view::npos ? TimeForm::WholeSeconds
                                                    : TimeForm::TwoDecimals;
}

} // namespace

void readSavedDataFile(SavedRunLines& lines, std::int64_t maxPoints, bool journal, SavedRun& run) {
    run.form = SavedRunForm::DataFile;
    std::vector<double>& values = run.channels.emplace_back().values;
    const auto room =
        static_cast<std::size_t>(std::min<std::int64_t>(maxPoints, lines.linesLeftAtMost()));
    values.reserve(room);
    run.timesSec.reserve(room);
    PointCount count(maxPoints);
    std::optional<TimeForm> form;
    // Every time of a file with an interval is a multiple of it, gaps or not: their greatest
    // common divisor is the interval.
    std::int64_t step = 0;
    while (!lines.atEnd()) {
        const TextLine line = lines.next();
        if (!line.ended) {
            leaveOutTornLastLine(line, journal, run);
            break;
        }
        const std::optional<DataLine> parts = splitDataLine(line.text);
        if (!parts) {
            refuseLine(line, QStringLiteral("the line %1 is not a time and a power apart")
                                 .arg(quoted(line.text)));
        }
        const TimeForm lineForm = timeFormOf(parts->time);
        if (form && lineForm != *form) {
            refuseLine(line, QStringLiteral("the time %1 is not in the form of the first line's")
                                 .arg(quoted(parts->time)));
        }
        form = lineForm;
        std::optional<double> timeSec;
        if (lineForm == TimeForm::TwoDecimals) {
            timeSec = decimalNumber(parts->time);
        } else if (const std::optional<std::int64_t> seconds = wholeNumber(parts->time);
                   seconds && *seconds >= 0) {
            step = std::gcd(step, *seconds);
            timeSec = static_cast<double>(*seconds);
        }
        if (!timeSec) {
            refuseLine(
                line,
                QStringLiteral("the time %1 is not a number of seconds").arg(quoted(parts->time)));
        }
        const std::optional<double> power = decimalNumber(parts->power);
        if (!power) {
            refuseLine(line,
                       QStringLiteral("the power %1 is not a number").arg(quoted(parts->power)));
        }
        checkRunningTime(line, run.timesSec.empty() ? 0.0 : run.timesSec.back(), *timeSec);
        count.add(line);
        values.push_back(*power);
        run.timesSec.push_back(*timeSec);
    }
    if (form == TimeForm::WholeSeconds) {
        if (step > std::numeric_limits<std::uint16_t>::max()) {
            refuseFile(0, QStringLiteral("the times step by %1 s, more than the longest interval "
                                         "of 65535 s")
                              .arg(step));
        }
        // One point alone does not tell its interval; any but 0 writes it again the same.
        run.intervalSec = static_cast<std::uint16_t>(std::max<std::int64_t>(step, 1));
    }
}

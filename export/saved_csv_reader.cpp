// SPDX-License-Identifier: MIT
// Reads a run's CSV with times back.
#include "saved_csv_reader.h"

#include "csv_row.h"
#include "iso_time.h"

#include <QTimeZone>
#include <algorithm>
#include <limits>

namespace {

constexpr std::string_view kHeaderStart = "# ";
constexpr std::string_view kNotApplicable = "n/a";
const QString kTimeExample = QStringLiteral("2026-12-15T16:54:03.412+01:00");

// What the header says beyond its lines as read: the unit it names and the points it counts,
// with their lines.
struct HeaderFacts {
    std::optional<PowerUnit> unit;
    std::optional<std::int64_t> points;
    std::int64_t pointsLine = 0;
};

std::optional<PowerUnit> unitOfSymbol(std::string_view symbol) {
    for (const PowerUnit unit : {PowerUnit::Milliwatt, PowerUnit::Watt}) {
        if (symbol == unitSymbol(unit)) {
            return unit;
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> headerMoment(const TextLine& line, std::string_view value) {
    if (value == kNotApplicable) {
        return std::nullopt;
    }
    const std::optional<IsoMoment> moment = parseIsoTimeWithOffset(value);
    if (!moment) {
        refuseLine(line, QStringLiteral("the time %1 is not a date and time such as %2")
                             .arg(quoted(value), kTimeExample));
    }
    return QDateTime::fromMSecsSinceEpoch(moment->msSinceEpoch, QTimeZone(moment->offsetSeconds));
}

// "# key: value", the value possibly empty.
void takeHeaderLine(const TextLine& line, SavedRun& run, HeaderFacts& facts) {
    requireText(line);
    const std::string_view rest = line.text.substr(std::min(line.text.size(), kHeaderStart.size()));
    const std::size_t colon = rest.find(':');
    if (!line.text.starts_with(kHeaderStart) || colon == 0 || colon == std::string_view::npos ||
        (colon + 1 < rest.size() && rest[colon + 1] != ' ')) {
        refuseLine(line, QStringLiteral("the header line %1 does not read \"# key: value\"")
                             .arg(quoted(line.text)));
    }
    const std::string_view key = rest.substr(0, colon);
    const std::string_view value = rest.substr(std::min(rest.size(), colon + 2));
    run.header.emplace_back(*textOf(key), *textOf(value));
    if (key == "unit") {
        facts.unit = unitOfSymbol(value);
        if (!facts.unit) {
            refuseLine(line, QStringLiteral("the unit %1 is neither mW nor W").arg(quoted(value)));
        }
    } else if (key == "interval_s") {
        const std::optional<std::int64_t> interval = wholeNumber(value);
        if (!interval || *interval < 0 || *interval > std::numeric_limits<std::uint16_t>::max()) {
            refuseLine(line, QStringLiteral("the interval %1 is not a whole number of seconds "
                                            "from 0 to 65535")
                                 .arg(quoted(value)));
        }
        run.intervalSec = static_cast<std::uint16_t>(*interval);
    } else if (key == "port") {
        run.port = run.header.back().second;
    } else if (key == "started") {
        run.startedAt = headerMoment(line, value);
    } else if (key == "ended") {
        run.endedAt = headerMoment(line, value);
    } else if (key == "points") {
        facts.points = wholeNumber(value);
        facts.pointsLine = line.number;
        if (!facts.points || *facts.points < 0) {
            refuseLine(
                line,
                QStringLiteral("the points %1 are not a whole number from 0").arg(quoted(value)));
        }
    }
}

// "time,elapsed_s,power_mW" or "..._W".
PowerUnit columnRowUnit(const TextLine& line) {
    const std::string columnsBeforeUnit = csvHeaderRow("");
    if (line.text.starts_with(columnsBeforeUnit)) {
        if (const std::optional<PowerUnit> unit =
                unitOfSymbol(line.text.substr(columnsBeforeUnit.size()))) {
            return *unit;
        }
    }
    const bool aRow = !line.text.empty() && line.text[0] >= '0' && line.text[0] <= '9';
    refuseLine(line, aRow ? QStringLiteral("a row before the column row \"%1mW\" (or W)")
                                .arg(QString::fromStdString(columnsBeforeUnit))
                          : QStringLiteral("unknown column row %1; a run's CSV has \"%2mW\" or "
                                           "\"%2W\"")
                                .arg(quoted(line.text), QString::fromStdString(columnsBeforeUnit)));
}

// Why a line among the rows is no row.
[[noreturn]] void refuseRow(const TextLine& line) {
    if (line.text.empty()) {
        refuseLine(line, QStringLiteral("an empty line among the rows"));
    }
    if (line.text.starts_with('#')) {
        refuseLine(line, QStringLiteral("a header line among the rows"));
    }
    const auto columns = std::count(line.text.begin(), line.text.end(), ',') + 1;
    refuseLine(
        line,
        QStringLiteral("the row has %1 columns, not the 3 of time,elapsed_s,power").arg(columns));
}

void readRow(const TextLine& line, PointCount& count, SavedRun& run) {
    const std::string_view text = line.text;
    const std::size_t first = text.find(',');
    const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    if (second == std::string_view::npos || text.find(',', second + 1) != std::string_view::npos) {
        refuseRow(line);
    }
    const std::string_view clockText = text.substr(0, first);
    const std::string_view elapsedText = text.substr(first + 1, second - first - 1);
    const std::string_view powerText = text.substr(second + 1);
    // A run read from a data file has no clock times; saved as CSV, each of its rows says so.
    const bool clockUnknown = clockText == kUnknownClockTimeText;
    std::int64_t clockMs = 0;
    if (!clockUnknown) {
        const std::optional<IsoMoment> clock = parseIsoTimeWithOffset(clockText);
        if (!clock) {
            refuseLine(line, QStringLiteral("the clock time %1 is not a date and time such as %2")
                                 .arg(quoted(clockText), kTimeExample));
        }
        clockMs = clock->msSinceEpoch;
    }
    if (!run.values.empty() && clockUnknown != run.clockTimesMs.empty()) {
        refuseLine(line, clockUnknown
                             ? QStringLiteral("a row without its clock time among rows with theirs")
                             : QStringLiteral("a row with a clock time among rows without"));
    }
    const std::optional<double> elapsedSec = decimalNumber(elapsedText);
    if (!elapsedSec) {
        refuseLine(line,
                   QStringLiteral("the running time %1 is not a number").arg(quoted(elapsedText)));
    }
    const std::optional<double> power = decimalNumber(powerText);
    if (!power) {
        refuseLine(line, QStringLiteral("the power %1 is not a number").arg(quoted(powerText)));
    }
    checkRunningTime(line, run.timesSec.empty() ? 0.0 : run.timesSec.back(), *elapsedSec);
    count.add(line);
    run.values.push_back(*power);
    run.timesSec.push_back(*elapsedSec);
    if (!clockUnknown) {
        run.clockTimesMs.push_back(clockMs);
    }
}

} // namespace

void readSavedCsv(SavedRunLines& lines, std::int64_t maxPoints, SavedRun& run) {
    run.form = SavedRunForm::CsvWithTimes;
    HeaderFacts facts;
    while (true) {
        if (lines.atEnd()) {
            refuseFile(0, QStringLiteral("the file ends before its column row"));
        }
        const TextLine line = lines.next();
        if (!line.ended) {
            leaveOutTornLastLine(line, false, run);
        }
        if (line.text.starts_with('#')) {
            takeHeaderLine(line, run, facts);
            continue;
        }
        run.unit = columnRowUnit(line);
        if (facts.unit && facts.unit != run.unit) {
            refuseLine(line, QStringLiteral("the column row's unit differs from the header's %1")
                                 .arg(QString::fromLatin1(unitSymbol(*facts.unit))));
        }
        break;
    }
    // A file written whole counts its points in its header; a journal, and a run's CSV printed
    // as it goes, have only the lines known at the start and may have been cut by a crash.
    const bool writtenPointByPoint = !facts.points;
    const auto room =
        static_cast<std::size_t>(std::min<std::int64_t>(maxPoints, lines.linesLeftAtMost()));
    run.values.reserve(room);
    run.timesSec.reserve(room);
    run.clockTimesMs.reserve(room);
    PointCount count(maxPoints);
    while (!lines.atEnd()) {
        const TextLine line = lines.next();
        if (!line.ended) {
            leaveOutTornLastLine(line, writtenPointByPoint, run);
            break;
        }
        readRow(line, count, run);
    }
    if (facts.points && *facts.points != count.count()) {
        refuseFile(facts.pointsLine,
                   QStringLiteral("the header counts %1 points, the file holds %2")
                       .arg(*facts.points)
                       .arg(count.count()));
    }
}

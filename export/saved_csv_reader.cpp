// SPDX-License-Identifier: MIT
// Reads a run's CSV with times back.
#include "saved_csv_reader.h"

#include "csv_row.h"
#include "iso_time.h"

#include <QTimeZone>
#include <algorithm>
#include <limits>

namespace {

// Turns a saved CSV into a SavedRun in one pass: header lines up to the first line without "#",
// then the column row, then the data rows. The order matters, since readColumnRow looks up each
// channel's port and unit in the header already stored, and readRow needs the channels it creates.
// Rows fill parallel vectors, one of values per channel beside timesSec, and clockTimesMs when the
// rows have clock times. Whatever breaks the format is refused by throwing, which can leave the
// run partly filled.
constexpr std::string_view kHeaderStart = "# ";
constexpr std::string_view kNotApplicable = "n/a";
constexpr std::string_view kUnitKey = "unit";
// The end of a channel's own unit line's key, "power_COM1_mW.unit".
constexpr std::string_view kChannelUnitKeyEnd = ".unit";
const QString kTimeExample = QStringLiteral("2026-12-15T16:54:03.412+01:00");

// What the header says beyond its lines as read: the points it counts, with their line.
struct HeaderFacts {
    // Stays empty when the header has no points line, which readSavedCsv takes as the sign of a
    // file written point by point.
    std::optional<std::int64_t> points;
    std::int64_t pointsLine = 0;
};

std::optional<QDateTime> headerMoment(const TextLine& line, std::string_view value) {
    // "n/a" is a valid value and gives no moment, whereas a malformed time is refused.
    if (value == kNotApplicable) {
        return std::nullopt;
    }
    const std::optional<IsoMoment> moment = parseIsoTimeWithOffset(value);
    if (!moment) {
        refuseLine(line, QStringLiteral("the time %1 is not a date and time such as %2")
                             .arg(quoted(value), kTimeExample));
    }
    // The moment keeps the offset written in the file, 3600 s for "+01:00", rather than taking
    // this machine's time zone.
    return QDateTime::fromMSecsSinceEpoch(moment->msSinceEpoch, QTimeZone(moment->offsetSeconds));
}

// "# key: value", the value possibly empty.
void takeHeaderLine(const TextLine& line, SavedRun& run, HeaderFacts& facts) {
    requireText(line);
    // A line of "#" alone is shorter than the start looked for; without the min, substr would
    // throw std::out_of_range before the line could be refused properly.
    const std::string_view rest = line.text.substr(std::min(line.text.size(), kHeaderStart.size()));
    // The first colon ends the key, so a value may hold colons of its own, as times do. In "#
    // unit: mW" the colon is at 4 of "unit: mW" and the value starts at 6. An empty key, or a
    // colon followed by something other than a space, is refused.
    const std::size_t colon = rest.find(':');
    if (!line.text.starts_with(kHeaderStart) || colon == 0 || colon == std::string_view::npos ||
        (colon + 1 < rest.size() && rest[colon + 1] != ' ')) {
        refuseLine(line, QStringLiteral("the header line %1 does not read \"# key: value\"")
                             .arg(quoted(line.text)));
    }
    const std::string_view key = rest.substr(0, colon);
    // For "# ended:" the rest has 6 characters and colon + 2 is 7; the min brings that back to 6,
    // which gives an empty value.
    const std::string_view value = rest.substr(std::min(rest.size(), colon + 2));
    // Each line is kept in file order, including those with keys not handled below, so that
    // readColumnRow can search them.
    run.header.emplace_back(*textOf(key), *textOf(value));
    // The unit is just checked for being known here; whether it agrees with the column's name is
    // checked once the column row is read.
    if (key == kUnitKey || key.ends_with(kChannelUnitKeyEnd)) {
        if (!unitOfSymbol(value)) {
            refuseLine(line, QStringLiteral("the unit %1 is neither mW nor W").arg(quoted(value)));
        }
    } else if (key == "interval_s") {
        const std::optional<std::int64_t> interval = wholeNumber(value);
        // The range is checked before the cast, which would otherwise wrap 65536 to 0.
        if (!interval || *interval < 0 || *interval > std::numeric_limits<std::uint16_t>::max()) {
            refuseLine(line, QStringLiteral("the interval %1 is not a whole number of seconds "
                                            "from 0 to 65535")
                                 .arg(quoted(value)));
        }
        run.intervalSec = static_cast<std::uint16_t>(*interval);
    } else if (key == "ratio") {
        run.ratio = run.header.back().second;
    } else if (key == "started") {
        run.startedAt = headerMoment(line, value);
    } else if (key == "ended") {
        run.endedAt = headerMoment(line, value);
    } else if (key == "points") {
        facts.points = wholeNumber(value);
        // The line number is kept because the count can be compared only after the last row, and
        // the refusal should still point here.
        facts.pointsLine = line.number;
        if (!facts.points || *facts.points < 0) {
            refuseLine(
                line,
                QStringLiteral("the points %1 are not a whole number from 0").arg(quoted(value)));
        }
    }
}

// The column row of a run of one meter, which a row before it or a column row of another kind is
// refused with.
[[noreturn]] void refuseColumnRow(const TextLine& line) {
    const std::string columnsBeforeUnit = csvHeaderRow("");
    // A data row begins with the digits of its date, so a leading digit tells a missing column row
    // from an unknown one.
    const bool aRow = !line.text.empty() && line.text[0] >= '0' && line.text[0] <= '9';
    refuseLine(line, aRow ? QStringLiteral("a row before the column row \"%1mW\" (or W)")
                                .arg(QString::fromStdString(columnsBeforeUnit))
                          : QStringLiteral("unknown column row %1; a run's CSV has \"%2mW\" or "
                                           "\"%2W\"")
                                .arg(quoted(line.text), QString::fromStdString(columnsBeforeUnit)));
}

// Each channel's column, unit, port and own header lines: "time,elapsed_s,power_mW" (or W) for
// a run of one meter, "time,elapsed_s,power_COM1_mW,power_COM3_W,ratio_COM3_COM1_pct" for one of
// several.
void readColumnRow(const TextLine& line, SavedRun& run) {
    requireText(line);
    // With no channels given, this is the part that column rows of one and of several channels
    // share.
    const std::string timeColumns = csvColumnRow({}) + ',';
    if (!line.text.starts_with(timeColumns)) {
        refuseColumnRow(line);
    }
    std::vector<std::string_view> names;
    // Cuts the names at the commas; the piece after the last comma is added before the loop ends,
    // so there is one name more than there are commas. The names are views into the line's text.
    for (std::string_view rest = line.text.substr(timeColumns.size());;) {
        const std::size_t comma = rest.find(',');
        names.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    for (const std::string_view name : names) {
        const std::optional<ChannelColumn> column = readColumnName(name);
        if (!column) {
            // A single unknown column gets the message that shows the expected row of one meter;
            // with several, the column at fault is named.
            if (names.size() == 1) {
                refuseColumnRow(line);
            }
            refuseLine(line, QStringLiteral("the column %1 is none of power_<PORT>_mW, "
                                            "power_<PORT>_W and ratio_<NUM>_<DEN>_pct")
                                 .arg(quoted(name)));
        }
        // The count includes the name itself, so more than 1 means a duplicate.
        if (std::count(names.begin(), names.end(), name) > 1) {
            refuseLine(line, QStringLiteral("the column %1 comes twice").arg(quoted(name)));
        }
        SavedChannel& channel = run.channels.emplace_back();
        channel.column = std::string(name);
        channel.kind = column->kind;
        channel.unit = column->unit;
        channel.portName = *textOf(column->port);
    }
    // A ratio column carries no unit, so a row in which no channel has one holds ratios alone.
    if (std::none_of(run.channels.begin(), run.channels.end(),
                     [](const SavedChannel& channel) { return channel.unit.has_value(); })) {
        refuseLine(line, QStringLiteral("no meter's column: a ratio is kept with its meters'"));
    }
    // A second pass, because the header lookups and the size test below need the complete list of
    // channels.
    for (std::size_t i = 0; i < run.channels.size(); ++i) {
        SavedChannel& channel = run.channels[i];
        channel.port = run.channelHeaderValue(i, "port").value_or(QString());
        const std::optional<QString> unitLine = run.channelHeaderValue(i, kUnitKey);
        // Compared only when both sides exist: a ratio has no unit, and a missing unit line is
        // accepted.
        if (channel.unit && unitLine && unitOfSymbol(unitLine->toStdString()) != channel.unit) {
            refuseLine(line, QStringLiteral("the unit of %1 in the column row differs from the "
                                            "header's %2")
                                 .arg(QString::fromStdString(channel.column), *unitLine));
        }
        // A run of one channel leaves channel.header empty; its lines are found in run.header.
        if (run.channels.size() > 1) {
            for (const auto& [key, value] : run.header) {
                // Must outlive own, which can be a view into it.
                const std::string keyText = key.toStdString();
                if (const std::optional<std::string_view> own =
                        keyOfChannel(keyText, channel.column)) {
                    channel.header.emplace_back(QString::fromStdString(std::string(*own)), value);
                }
            }
        }
    }
}

// Why a line among the rows is no row.
[[noreturn]] void refuseRow(const TextLine& line, const SavedRun& run) {
    if (line.text.empty()) {
        refuseLine(line, QStringLiteral("an empty line among the rows"));
    }
    if (line.text.starts_with('#')) {
        refuseLine(line, QStringLiteral("a header line among the rows"));
    }
    // Cells are one more than commas.
    const auto columns = std::count(line.text.begin(), line.text.end(), ',') + 1;
    // The 2 are the clock time and the running time ahead of the channels.
    refuseLine(line, QStringLiteral("the row has %1 columns, not the %2 of its column row")
                         .arg(columns)
                         .arg(run.channels.size() + 2));
}

// A channel's cell: its number, or NaN for an empty cell where the run has several channels (one
// that had no number in the row); a run of one channel has a number in every row.
double readCell(const TextLine& line, std::string_view text, const SavedChannel& channel,
                std::size_t channels) {
    // An empty cell in a run of one channel falls through to the number check and is refused
    // there.
    if (text.empty() && channels > 1) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const std::optional<double> value = decimalNumber(text);
    if (!value) {
        const QString what =
            channel.kind == ChannelKind::Ratio ? QStringLiteral("ratio") : QStringLiteral("power");
        // The column is named only where there are several to tell apart.
        const QString of = channels > 1
                               ? QStringLiteral(" of ") + QString::fromStdString(channel.column)
                               : QString();
        refuseLine(line, QStringLiteral("the %1 %2%3 is not a number").arg(what, quoted(text), of));
    }
    return *value;
}

void readRow(const TextLine& line, PointCount& count, SavedRun& run) {
    const std::string_view text = line.text;
    const std::size_t channels = run.channels.size();
    // Two channels make four cells and so three commas. With the count checked first, both finds
    // below are sure to succeed and no cell can be missing in the loop.
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) != channels + 1) {
        refuseRow(line, run);
    }
    const std::size_t first = text.find(',');
    const std::size_t second = text.find(',', first + 1);
    const std::string_view clockText = text.substr(0, first);
    const std::string_view elapsedText = text.substr(first + 1, second - first - 1);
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
    // The first row decides whether the run has clock times. clockTimesMs is thus either empty or
    // as long as timesSec, and a row of the other kind would break that pairing.
    if (!run.timesSec.empty() && clockUnknown != run.clockTimesMs.empty()) {
        refuseLine(line, clockUnknown
                             ? QStringLiteral("a row without its clock time among rows with theirs")
                             : QStringLiteral("a row with a clock time among rows without"));
    }
    const std::optional<double> elapsedSec = decimalNumber(elapsedText);
    if (!elapsedSec) {
        refuseLine(line,
                   QStringLiteral("the running time %1 is not a number").arg(quoted(elapsedText)));
    }
    std::size_t cellStart = second + 1;
    for (SavedChannel& channel : run.channels) {
        // The last cell has no comma after it, so find gives npos and the min ends the cell at the
        // end of the text.
        const std::size_t cellEnd = std::min(text.find(',', cellStart), text.size());
        channel.values.push_back(
            readCell(line, text.substr(cellStart, cellEnd - cellStart), channel, channels));
        cellStart = cellEnd + 1;
    }
    // Compared with the row before, or with 0 for the first row, so it must come before this row's
    // time is added.
    checkRunningTime(line, run.timesSec.empty() ? 0.0 : run.timesSec.back(), *elapsedSec);
    count.add(line);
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
        // The first line without "#" has to be the column row, and a later line with "#" is
        // refused by readRow.
        readColumnRow(line, run);
        break;
    }
    // A file written whole counts its points in its header; a journal, and a run's CSV printed
    // as it goes, have only the lines known at the start and may have been cut by a crash.
    const bool writtenPointByPoint = !facts.points;
    // Bounded by both the limit and the lines left: with a limit of 1000000 and 500 lines left,
    // room is made for 500 points, not a million.
    const auto room =
        static_cast<std::size_t>(std::min<std::int64_t>(maxPoints, lines.linesLeftAtMost()));
    for (SavedChannel& channel : run.channels) {
        channel.values.reserve(room);
    }
    run.timesSec.reserve(room);
    run.clockTimesMs.reserve(room);
    PointCount count(maxPoints);
    while (!lines.atEnd()) {
        const TextLine line = lines.next();
        if (!line.ended) {
            // Whether the header counted its points decides how a last line without its end is
            // treated; either way it is not read as a row.
            leaveOutTornLastLine(line, writtenPointByPoint, run);
            break;
        }
        readRow(line, count, run);
    }
    // Catches a file cut exactly between two rows, which has no torn line to give it away: a
    // header of 100 points over 99 rows is refused.
    if (facts.points && *facts.points != count.count()) {
        refuseFile(facts.pointsLine,
                   QStringLiteral("the header counts %1 points, the file holds %2")
                       .arg(*facts.points)
                       .arg(count.count()));
    }
}

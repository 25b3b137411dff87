// SPDX-License-Identifier: MIT
// Each reading or ratio as the line of its format.
#include "cli_bench_lines.h"

#include "csv_row.h"

// Turns readings and ratios into lines of the chosen format and writes them to the LineOutput it
// was given. Both reading and ratio go through header first, which puts out the CSV column row
// once and reports an output that has already failed, so a caller can stop at the first false. The
// form of a line depends on the format, on whether there are several meters and, for text, on
// whether the time is wanted.
BenchLines::BenchLines(LineOutput& out, OutputFormat format, bool textWithTime, bool several,
                       const std::optional<RatioChoice>& ratio)
    : m_out(out), m_format(format), m_textWithTime(textWithTime), m_several(several),
      m_ratioName(ratio ? ratioName(*ratio) : std::string()) {}

bool BenchLines::header(std::string_view unitSymbol) {
    if (m_format != OutputFormat::Csv || m_headerWritten) {
        return !m_out.failed();
    }
    // Set before the write, so a column row that fails is not tried again.
    m_headerWritten = true;
    return m_out.write(m_several ? csvBenchHeaderRow() : csvHeaderRow(unitSymbol));
}

bool BenchLines::reading(ReadingLine reading) {
    if (!header(reading.unitSymbol)) {
        return false;
    }
    // Kept before the field is cleared below: the InfluxDB line gets the port even with a single
    // meter.
    const std::string_view port = reading.port;
    if (!m_several) {
        reading.port = {};
    }
    switch (m_format) {
    case OutputFormat::Csv:
        return m_out.write(m_several ? csvBenchRow(reading)
                                     : csvRow(reading.moment, reading.elapsedSec, reading.power));
    case OutputFormat::Jsonl:
        return m_out.write(jsonLine(reading));
    case OutputFormat::Influx:
        return m_out.write(influxLine(reading, port));
    case OutputFormat::Text:
        break;
    }
    return m_out.write(m_textWithTime ? textLine(reading) : readingText(reading));
}

bool BenchLines::ratio(const QDateTime& moment, double elapsedSec, std::optional<double> fraction) {
    const RatioLine line{moment, elapsedSec, m_ratioName,
                         fraction ? std::optional(ratioPercent(*fraction)) : std::nullopt,
                         fraction ? ratioDecibels(*fraction) : std::nullopt};
    // The unit is left empty because the column row for several meters does not use it.
    if (!header({})) {
        return false;
    }
    switch (m_format) {
    case OutputFormat::Csv:
        return m_out.write(csvBenchRatioRow(line));
    case OutputFormat::Jsonl:
        return m_out.write(jsonRatioLine(line));
    case OutputFormat::Influx: {
        const std::optional<std::string> text = influxRatioLine(line);
        // A ratio without a number counts as success, so the caller goes on; header has already
        // ruled out a failed output.
        return !text || m_out.write(*text);
    }
    case OutputFormat::Text:
        break;
    }
    return m_out.write(m_textWithTime ? textRatioLine(line) : ratioText(line));
}

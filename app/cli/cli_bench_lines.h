// SPDX-License-Identifier: MIT
// The lines read and watch print for their meters' readings and their ratio, in the format asked
// for, the CSV's column row before the first.
#pragma once

#include "cli_options.h"
#include "cli_output.h"
#include "reading_lines.h"

#include <optional>
#include <string>

class BenchLines {
public:
    // watch's text lines start with the time; read's do not. With several meters each line names
    // its port; with one, the lines are the one meter's as they always were.
    BenchLines(LineOutput& out, OutputFormat format, bool textWithTime, bool several,
               const std::optional<RatioChoice>& ratio);

    // False once the output has failed. The reading's port is its meter's, named in the line when
    // there are several.
    bool reading(ReadingLine reading);
    // The ratio's line at the numerator's reading: nothing written in InfluxDB's protocol when
    // there is no number, as it takes no line without a field.
    bool ratio(const QDateTime& moment, double elapsedSec, std::optional<double> fraction);

private:
    bool header(std::string_view unitSymbol);

    LineOutput& m_out;
    OutputFormat m_format;
    bool m_textWithTime;
    bool m_several;
    std::string m_ratioName;
    bool m_headerWritten = false;
};

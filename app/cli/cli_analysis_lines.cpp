// SPDX-License-Identifier: MIT
// The lines of a run's analysis in each format.
#include "cli_analysis_lines.h"

#include "json_line.h"

#include <algorithm>

namespace {

constexpr std::size_t kTextColumnWidth = 12;

std::string padded(std::string text) {
    text.resize(std::max(text.size() + 1, kTextColumnWidth), ' ');
    return text;
}

// Appends `field` after a comma unless it is the row's first. Built up in place rather than as a
// sum of a literal and a string, which g++ 12 at -O3 takes for an overlapping copy.
void appendField(std::string& row, const std::string& field) {
    if (!row.empty()) {
        row += ',';
    }
    row += field;
}

std::vector<std::string> textLines(const RunAnalysis& analysis) {
    std::vector<std::string> lines;
    for (const RunFigure& figure : analysis.figures) {
        lines.push_back(figure.key + ": " + figureForPeople(figure, analysis.unit));
    }
    lines.emplace_back();
    if (analysis.allanRows.empty()) {
        lines.emplace_back(
            "Allan deviation: n/a (fewer than three points, or no time between them)");
        return lines;
    }
    lines.emplace_back("Allan deviation:");
    std::string columns;
    for (const std::string& key : kAllanColumns) {
        columns += padded(key);
    }
    lines.push_back(columns.substr(0, columns.find_last_not_of(' ') + 1));
    for (const std::vector<RunFigure>& row : analysis.allanRows) {
        std::string line;
        for (const RunFigure& figure : row) {
            line += padded(figureForPeople(figure, analysis.unit));
        }
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    return lines;
}

std::vector<std::string> csvLines(const RunAnalysis& analysis) {
    std::vector<std::string> lines;
    for (const RunFigure& figure : analysis.figures) {
        lines.push_back("# " + figure.key + ": " + exactFigure(figure));
    }
    std::string columns;
    for (const std::string& key : kAllanColumns) {
        appendField(columns, key);
    }
    lines.push_back(columns);
    for (const std::vector<RunFigure>& row : analysis.allanRows) {
        std::string line;
        for (const RunFigure& figure : row) {
            appendField(line, exactFigure(figure));
        }
        lines.push_back(line);
    }
    return lines;
}

// A string, or every digit of the number; null where the figure has no meaning.
std::string jsonObject(const std::vector<RunFigure>& figures) {
    JsonLine object;
    for (const RunFigure& figure : figures) {
        if (figure.kind == FigureKind::Text) {
            object.textOrNull(figure.key, figure.text);
        } else {
            object.exactNumber(figure.key, figure.value);
        }
    }
    return object.object().toStdString();
}

std::vector<std::string> jsonLines(const RunAnalysis& analysis) {
    std::vector<std::string> lines{jsonObject(analysis.figures)};
    for (const std::vector<RunFigure>& row : analysis.allanRows) {
        lines.push_back(jsonObject(row));
    }
    return lines;
}

std::vector<std::string> channelLines(const RunAnalysis& analysis, OutputFormat format) {
    switch (format) {
    case OutputFormat::Csv:
        return csvLines(analysis);
    case OutputFormat::Jsonl:
        return jsonLines(analysis);
    case OutputFormat::Text:
    case OutputFormat::Influx:
        break;
    }
    return textLines(analysis);
}

// The channel's analysis with its column named first among its figures and, in JSON lines, where
// each object stands alone, in each row of its Allan deviation too.
RunAnalysis namedByColumn(RunAnalysis analysis, OutputFormat format) {
    const RunFigure column{"column", FigureKind::Text, std::nullopt, analysis.column};
    analysis.figures.insert(analysis.figures.begin(), column);
    if (format == OutputFormat::Jsonl) {
        for (std::vector<RunFigure>& row : analysis.allanRows) {
            row.insert(row.begin(), column);
        }
    }
    return analysis;
}

} // namespace

std::vector<std::string> analysisLines(const std::vector<RunAnalysis>& channels,
                                       OutputFormat format) {
    if (channels.size() == 1) {
        return channelLines(channels.front(), format);
    }
    std::vector<std::string> lines;
    for (const RunAnalysis& channel : channels) {
        if (!lines.empty() && format == OutputFormat::Text) {
            lines.emplace_back();
        }
        const std::vector<std::string> own = channelLines(namedByColumn(channel, format), format);
        lines.insert(lines.end(), own.begin(), own.end());
    }
    return lines;
}

// SPDX-License-Identifier: MIT
// Any bytes as a saved run: the reader either refuses them with a SavedRunError at a line the
// bytes have, or gives a run whose channels and times agree, whose values are finite (or NaN, an
// empty cell, in a run of several channels) and times finite and in order, and whose CSV, written
// again by the program's own rules, reads back to the same channels and values.
#include "clock.h"
#include "csv_file.h"
#include "csv_row.h"
#include "iso_time.h"
#include "saved_run.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Small enough that a run past it is within the fuzzer's reach.
constexpr std::int64_t kMaxPoints = 200;

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool sameValue(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

void checkRun(const SavedRun& run) {
    const std::size_t points = run.timesSec.size();
    check(std::ssize(run.timesSec) <= kMaxPoints && !run.channels.empty());
    const bool aMeter = std::any_of(run.channels.begin(), run.channels.end(),
                                    [](const SavedChannel& channel) { return channel.unit; });
    check(run.form == SavedRunForm::DataFile
              ? run.clockTimesMs.empty() && run.channels.size() == 1 && !aMeter
              : (run.clockTimesMs.size() == points || run.clockTimesMs.empty()) && aMeter);
    for (const SavedChannel& channel : run.channels) {
        check(channel.values.size() == points);
        for (const double value : channel.values) {
            check(std::isfinite(value) || (std::isnan(value) && run.channels.size() > 1));
        }
    }
    double previousSec = 0.0;
    for (const double timeSec : run.timesSec) {
        check(std::isfinite(timeSec) && timeSec >= previousSec);
        previousSec = timeSec;
    }
}

// Clock times whose local time on any machine has a year of four digits, as the rows write it.
bool writableClockTimes(const SavedRun& run) {
    static const std::int64_t first =
        parseIsoTimeWithOffset("0001-01-02T00:00:00.000+00:00")->msSinceEpoch;
    static const std::int64_t last =
        parseIsoTimeWithOffset("9999-12-30T00:00:00.000+00:00")->msSinceEpoch;
    return std::all_of(run.clockTimesMs.begin(), run.clockTimesMs.end(),
                       [](std::int64_t ms) { return ms >= first && ms <= last; });
}

// The run's CSV as the program writes it, read back: the same values bit for bit. Throws
// nothing: a refusal of the program's own rows ends the fuzzer.
void checkCsvReadsBackTheSame(const SavedRun& run) {
    std::vector<CsvHeaderLine> header;
    for (const auto& [key, value] : run.header) {
        header.push_back({key.toStdString(), value.toStdString()});
    }
    std::vector<std::string> columns;
    for (const SavedChannel& channel : run.channels) {
        columns.push_back(channel.column);
    }
    std::string text = csvTop(header, columns);
    LocalIsoTimes times;
    const auto row = std::make_unique<char[]>(csvRowRoom(columns.size()));
    std::vector<double> cells(columns.size());
    for (std::size_t i = 0; i < run.timesSec.size(); ++i) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            cells[c] = run.channels[c].values[i];
        }
        char* const end = putCsvRow(
            row.get(), times, run.clockTimesMs.empty() ? kUnknownWallTimeMs : run.clockTimesMs[i],
            run.timesSec[i], cells);
        text.append(row.get(), end).append("\r\n");
    }
    const SavedRun again = parseSavedRun(text, kMaxPoints, SavedRunName::Other);
    check(again.channels.size() == run.channels.size() &&
          again.timesSec.size() == run.timesSec.size() && again.clockTimesMs == run.clockTimesMs);
    for (std::size_t c = 0; c < run.channels.size(); ++c) {
        check(again.channels[c].column == run.channels[c].column);
        for (std::size_t i = 0; i < run.timesSec.size(); ++i) {
            check(sameValue(again.channels[c].values[i], run.channels[c].values[i]));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The content sits in a buffer of exactly its own length, so that any read past it is caught.
    const auto bytes = std::make_unique<char[]>(size);
    std::copy(data, data + size, bytes.get());
    const std::string_view content(bytes.get(), size);
    const auto lines = std::count(content.begin(), content.end(), '\n') + 1;
    for (const SavedRunName name : {SavedRunName::Other, SavedRunName::Journal}) {
        SavedRun run;
        try {
            run = parseSavedRun(content, kMaxPoints, name);
        } catch (const SavedRunError& error) {
            check(error.line() >= 0 && error.line() <= lines && !error.reason().isEmpty());
            continue;
        }
        checkRun(run);
        if (run.form == SavedRunForm::CsvWithTimes && writableClockTimes(run)) {
            checkCsvReadsBackTheSame(run);
        }
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// Journaling a run, shared by the window and the command line.
#include "run_journaling.h"

#include "csv_file.h"
#include "journal_folder.h"
#include "run_recorder.h"

#include <array>
#include <span>

void startRunJournal(RunJournal& journal, const Clock& clock, const RunRecorder& recorder,
                     const RunBench& bench) {
    const QString folder = journalFolder();
    const std::vector<std::string> columns = runColumnNames(bench);
    journal.create(folder, clock.wallTime(), clock.now(),
                   csvTop(runStartHeader(recorder, bench), columns), columns.size());
    keepNewestJournals(folder, kJournalsKept);
}

void journalRecordedPoint(RunJournal& journal, const RunRecorder& recorder, Clock::TimePoint now) {
    const RunBuffer& points = recorder.points();
    // On the stack: a point journaled allocates nothing.
    std::array<double, kMaxRunChannels> room{};
    const std::span<const double> cells = points.rowCells(points.count() - 1, room);
    journal.append(cells, points.timesSec().back(), points.clockTimesMs().back(), now);
}

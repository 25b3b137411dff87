// SPDX-License-Identifier: MIT
// Journaling a run, shared by the window and the command line.
#include "run_journaling.h"

#include "csv_file.h"
#include "journal_folder.h"
#include "run_recorder.h"

// Opens the journal of a run and then extends it point by point. startRunJournal writes the header
// lines and column names at the top, and journalRecordedPoint later appends the recorder's newest
// point, so it needs at least one recorded.
void startRunJournal(RunJournal& journal, const Clock& clock, const RunRecorder& recorder,
                     const RunBench& bench) {
    const QString folder = journalFolder();
    const std::vector<std::string> columns = runColumnNames(bench);
    journal.create(folder, clock.wallTime(), clock.now(),
                   csvTop(runStartHeader(recorder, bench), columns), columns.size());
    // Runs after the create, so the new journal is already in the folder when old ones are
    // counted.
    keepNewestJournals(folder, kJournalsKept);
}

void journalRecordedPoint(RunJournal& journal, const RunRecorder& recorder, Clock::TimePoint now) {
    const RunBuffer& points = recorder.points();
    journal.append(points.values().back(), points.timesSec().back(), points.clockTimesMs().back(),
                   now);
}

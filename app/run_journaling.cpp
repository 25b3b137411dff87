// SPDX-License-Identifier: MIT
// Journaling a run, shared by the window and the command line.
#include "run_journaling.h"

#include "csv_row.h"
#include "journal_folder.h"
#include "meter.h"
#include "run_csv_header.h"
#include "run_recorder.h"

void startRunJournal(RunJournal& journal, const Clock& clock, const RunRecorder& recorder,
                     const Meter& meter) {
    const QString folder = journalFolder();
    const std::string top = csvHeaderBlock(runStartHeader(recorder, meter)) +
                            csvHeaderRow(unitSymbol(meter.unit())) + "\r\n";
    journal.create(folder, clock.wallTime(), clock.now(), top);
    keepNewestJournals(folder, kJournalsKept);
}

void journalRecordedPoint(RunJournal& journal, const RunRecorder& recorder, Clock::TimePoint now) {
    const RunBuffer& points = recorder.points();
    journal.append(points.values().back(), points.timesSec().back(), points.clockTimesMs().back(),
                   now);
}

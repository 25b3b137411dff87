// SPDX-License-Identifier: MIT
// Journaling a run, shared by the window and the command line.
#include "run_journaling.h"

#include "journal_folder.h"

void startRunJournal(RunJournal& journal, const Clock& clock) {
    const QString folder = journalFolder();
    journal.create(folder, clock.wallTime(), clock.now());
    keepNewestJournals(folder, kJournalsKept);
}

void journalRecordedPoint(RunJournal& journal, const RunRecorder& recorder, Clock::TimePoint now) {
    const RunBuffer& points = recorder.points();
    journal.append(points.values().back(), points.timesSec().back(), recorder.plan().intervalSec,
                   now);
}

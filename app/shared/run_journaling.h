// SPDX-License-Identifier: MIT
// Journaling a run as the window and the command line both do: a journal opened in the journal
// folder once the run has started (the oldest ones beyond the kept number deleted), headed as the
// run's CSV is, and each point the recorder records appended to it as it comes.
#pragma once

#include "clock.h"
#include "run_csv_header.h"
#include "run_journal.h"

class RunRecorder;

inline constexpr int kJournalsKept = 10;

// Creates the journal of the run `recorder` has just started in journalFolder(), named by the
// clock's local time, headed and with the columns of the run's CSV, and keeps the kJournalsKept
// newest journals. Throws EFCreateError as RunJournal::create does.
void startRunJournal(RunJournal& journal, const Clock& clock, const RunRecorder& recorder,
                     const RunBench& bench);

// Appends the recorder's newest point. Throws EWriteError as RunJournal::append does.
void journalRecordedPoint(RunJournal& journal, const RunRecorder& recorder, Clock::TimePoint now);

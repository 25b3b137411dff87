// SPDX-License-Identifier: MIT
// Journaling a run as the window and the command line both do: a journal opened in the journal
// folder at the run's start (the oldest ones beyond the kept number deleted), and each point the
// recorder records appended to it as it comes.
#pragma once

#include "clock.h"
#include "run_journal.h"
#include "run_recorder.h"

inline constexpr int kJournalsKept = 10;

// Creates the run's journal in journalFolder(), named by the clock's local time, and keeps the
// kJournalsKept newest journals. Throws EFCreateError as RunJournal::create does.
void startRunJournal(RunJournal& journal, const Clock& clock);

// Appends the recorder's newest point. Throws EWriteError as RunJournal::append does.
void journalRecordedPoint(RunJournal& journal, const RunRecorder& recorder, Clock::TimePoint now);

// SPDX-License-Identifier: MIT
// The run's journal: opened at Start, a CSV row per recorded point, deleted once nothing in it is
// unsaved, and the journals of runs that were lost told after the port is chosen.
#include "form1.h"

#include "exceptions.h"
#include "journal_folder.h"
#include "run_journaling.h"

void TForm1::putJournalAside() {
    // A journal is worth keeping only for points that no data file holds.
    if (unsavedPointCount() == 0) {
        m_journal.remove();
    } else {
        m_journal.close();
    }
}

void TForm1::startJournal() {
    try {
        startRunJournal(m_journal, m_clock, Recorder, m_runBench);
    } catch (const Exception&) {
        stopJournal();
    }
}

void TForm1::journalNewestPoint() {
    try {
        journalRecordedPoint(m_journal, Recorder, m_clock.now());
    } catch (const Exception&) {
        stopJournal();
    }
}

void TForm1::syncJournal() {
    m_journal.syncInBackground([this](std::exception_ptr error) { reportAfterThisEvent(error); });
}

void TForm1::journalSaved() {
    if (Recorder.state() == RunState::Stopped && unsavedPointCount() == 0) {
        m_journal.remove();
    }
}

void TForm1::stopJournal() {
    // Called inside a catch: the journal has closed itself, and its message waits for the tick
    // or the command to return, so that recording never waits on the box.
    reportAfterThisEvent(std::current_exception());
}

void TForm1::tellAbandonedJournals() {
    for (const AbandonedJournal& journal : takeAbandonedJournals(journalFolder())) {
        if (application().dialogs().confirm(application().Title(),
                                            abandonedJournalNotice(journal) +
                                                QStringLiteral("\nOpen it now?"))) {
            // A journal that cannot be read is told in the error box, and the next is still told.
            application().dispatch([&] { openSavedRun(journal.path); });
        }
    }
}

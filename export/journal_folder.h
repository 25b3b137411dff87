// SPDX-License-Identifier: MIT
// The folder of the run journals: where it is, the journals' names, the journals left behind by
// a program that did not end normally, and the limit on how many are kept.
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

// $XDG_STATE_HOME/laserpower, or ~/.local/state/laserpower when that is unset or not absolute.
QString journalFolder();

// "run-YYYYMMDD-HHMMSS.csv" from the run's local start time; from the second run started within
// the same second on, "run-YYYYMMDD-HHMMSS-2.csv", "-3", ... by `sequence`.
QString journalFileName(const QDateTime& start, int sequence = 1);

// Whether a file's name (without its folder) is a journal's: "run-YYYYMMDD-HHMMSS[-N].csv", or
// ".txt" as an earlier version named them.
bool isJournalFileName(const QString& fileName);

struct AbandonedJournal {
    QString path;
    QDateTime start;
    qint64 points = 0;
};

// The journals in `folder` still marked open whose program is gone, oldest first. Their marks
// are removed, so each is reported once.
std::vector<AbandonedJournal> takeAbandonedJournals(const QString& folder);

// "The run started at … ended without being saved; its N points are in <path>."
QString abandonedJournalNotice(const AbandonedJournal& journal);

// Deletes all but the `count` newest journals in `folder`, with their marks.
void keepNewestJournals(const QString& folder, int count);

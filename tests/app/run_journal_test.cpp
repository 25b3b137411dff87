// SPDX-License-Identifier: MIT
// The run's journal through the window: its rows as Save Data writes them as CSV, when it goes
// away, the lost run told at the next start, and a journal that cannot be written costing no point.
#include "file_size_limit.h"
#include "run_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <functional>
#include <optional>

namespace run_journal_test {
namespace {

using namespace std::chrono_literals;

// Tests here share one pattern: recordRun drives a run through the menu, a save, stop, close or
// restart follows, and journalFiles and pointRows then show what was left on disk. The dialogs
// object outlives the form, so the boxes shown before and after a restart collect in one list.
class RunJournalForm : public RunForm {
protected:
    // A new run at `interval` seconds with `points` readings, each a point `every` apart; the
    // last run's unsaved points are given up when Start asks.
    void recordRun(const QString& interval, int points, std::chrono::milliseconds every) {
        // Stop comes first so that the interval is typed while no run is under way, and the
        // unsaved count is taken before Start can clear the points. The answer is queued just when
        // a question is due; an answer left over would be taken by a later box.
        form->Stop1->Click();
        type(form->Edit2, interval);
        if (form->unsavedPointCount() > 0) {
            dialogs.confirmAnswers.push_back(true);
        }
        form->Start1->Click();
        // No event loop turns in these tests, so calls queued on the form have to be delivered by
        // hand before the first reading.
        QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
        for (int i = 0; i < points; ++i) {
            // Steps of 0.125 are exact in binary, so the values are distinct and carry no rounding
            // into the text that is compared.
            readAfter(every, 200.0 + 0.125 * i);
        }
    }

    // The extension in the path picks the format, .txt or .csv. A failed ASSERT leaves just this
    // helper, and the test that called it goes on.
    void saveData(const QString& path) {
        dialogs.saveAnswers.push_back(path);
        form->Data1->Click();
        ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
    }

    // The program started again in the same folders, with its port chosen.
    void startAgain() {
        // Callers reset the form beforehand: make_unique finishes the new form before the
        // assignment destroys an old one, so otherwise two would exist at once. FormCreate is
        // called by hand, and connect follows it because lost runs are told after the port is
        // chosen.
        form =
            std::make_unique<TForm1>(application, clock, PortMap::fromDirectory(portsDir.path()));
        form->FormCreate(form.get());
        connect();
    }

    QStringList journalFiles() const {
        // System adds entries that Files alone leaves out on Unix, such as symbolic links that
        // point nowhere. Sorting by name gives the lists a fixed order to compare with.
        return QDir(journalDir()).entryList(QDir::Files | QDir::System, QDir::Name);
    }
    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        // The marker text keeps a missing file from passing as an empty one; pointRows turns it
        // into a single row, which the row counts then reject.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    QString journalPath(const QString& name) const { return journalDir() + '/' + name; }

    // The lost runs told at a start, each with the offer to open it.
    QStringList lostRunNotices() const {
        return dialogs.texts(ShownBox::Kind::Confirm).filter("ended without being saved");
    }

    // The column row and the rows of a CSV, below its header block, each with its CR LF.
    static QList<QByteArray> pointRows(const QByteArray& csv) {
        QList<QByteArray> rows;
        // Splitting at LF leaves the CR on each line and the LF is put back, so a file with bare
        // LF endings compares unequal. The empty piece after the last LF is dropped.
        for (const QByteArray& line : csv.split('\n')) {
            if (!line.isEmpty() && !line.startsWith('#')) {
                rows << line + '\n';
            }
        }
        return rows;
    }

    // Files saved by the operator go here, apart from the journal folder, so they don't appear in
    // journalFiles.
    QTemporaryDir out;
};

TEST_F(RunJournalForm, HoldsEachPointAsSaveDataWritesItAsCsvAtBothIntervals) {
    // A journal is named after the second its run started in. Both runs happen on one form: the
    // first lasts 4 × 400 ms, which moves the second run's name from 53 to 54.
    const struct {
        const char* interval;
        std::chrono::milliseconds every;
        const char* journal;
    } runs[] = {
        {"0", 400ms, "run-20260314-092653.csv"},
        {"1", 1s, "run-20260314-092654.csv"}, // 1.6 s later
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.interval);
        recordRun(QString::fromLatin1(run.interval), 4, run.every);
        const QString saved = out.filePath(QStringLiteral("saved.csv"));
        // Saving happens while the run is still going, so its journal exists to be compared. The
        // second pass replaces the first pass's file.
        saveData(saved);
        ASSERT_TRUE(journalFiles().contains(run.journal)) << journalFiles().join(' ').toStdString();
        const QByteArray journal = contentOf(journalPath(run.journal));
        EXPECT_EQ(pointRows(journal), pointRows(contentOf(saved)));
        EXPECT_EQ(pointRows(journal).size(), 1 + 4) << "the column row and the points";
        // Its header is the saved file's as far as it was known at the start.
        const QByteArray header = journal.left(journal.indexOf("time,"));
        EXPECT_TRUE(contentOf(saved).startsWith(header)) << journal.toStdString();
        EXPECT_TRUE(header.contains("# interval_s: " + QByteArray(run.interval) + "\r\n"));
    }
}

// Both conditions are needed, the run ended and no point unsaved. Three points are saved early, a
// fourth arrives, Stop alone changes nothing, and the second save covers all four and removes the
// journal with its mark. A save as .txt counts as well.
TEST_F(RunJournalForm, GoesAwayOnceEveryPointOfTheEndedRunIsSaved) {
    recordRun("0", 3, 400ms);
    saveData(out.filePath(QStringLiteral("early.txt")));
    readAfter(400ms);
    EXPECT_EQ(journalFiles(),
              QStringList({"run-20260314-092653.csv", "run-20260314-092653.csv.open"}))
        << "the run goes on after a save";
    form->Stop1->Click();
    EXPECT_EQ(journalFiles().size(), 2) << "one point is not in a data file";
    saveData(out.filePath(QStringLiteral("all.txt")));
    EXPECT_EQ(journalFiles(), QStringList());
}

TEST_F(RunJournalForm, ClosingWithNothingUnsavedDeletesIt) {
    recordRun("0", 2, 400ms);
    saveData(out.filePath(QStringLiteral("all.txt")));
    // The run is still going here; closing ends it, and with both points saved there is no
    // question to answer.
    form->Exit1->Click();
    EXPECT_EQ(journalFiles(), QStringList());
    EXPECT_TRUE(dialogs.texts(ShownBox::Kind::Confirm).isEmpty());
}

TEST_F(RunJournalForm, ALostRunIsToldOnceAfterThePortIsChosenAtTheNextStart) {
    recordRun("0", 3, 400ms);
    // Destroying the form skips the close path, so the .open mark stays beside the journal. That
    // mark is what makes the next start report the run.
    form.reset(); // the program ends without closing its window, as when killed
    EXPECT_EQ(journalFiles().size(), 2) << "the journal and its mark stay";

    startAgain();
    const QString path = journalPath(QStringLiteral("run-20260314-092653.csv"));
    EXPECT_EQ(lostRunNotices(),
              QStringList({"The run started at 2026-03-14 09:26:53 ended without being saved; its "
                           "3 points are in " +
                           path + ".\nOpen it now?"}));
    EXPECT_EQ(dialogs.shown.back().title, "laserpower");
    EXPECT_EQ(journalFiles(), QStringList({"run-20260314-092653.csv"})) << "kept, told once";

    form.reset();
    startAgain();
    // The list still holds the notice from the first restart, so a count of 1 means the second
    // restart added none.
    EXPECT_EQ(lostRunNotices().size(), 1);
}

TEST_F(RunJournalForm, ARunGivenUpByTheOperatorIsKeptButNotTold) {
    recordRun("0", 3, 400ms);
    dialogs.confirmAnswers.push_back(true); // "Close anyway?"
    form->Exit1->Click();
    // Agreeing to close removes the mark but keeps the data, so the next start finds nothing to
    // report.
    EXPECT_EQ(journalFiles(), QStringList({"run-20260314-092653.csv"}));
    form.reset();
    startAgain();
    EXPECT_EQ(lostRunNotices(), QStringList());
}

TEST_F(RunJournalForm, ARunEndedByASignalIsToldAtTheNextStart) {
    recordRun("0", 2, 400ms);
    form->show();
    // Quitting, as on SIGTERM, closes the window without asking.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // exec blocks until the quit queued just before it runs, and returns the exit code 0.
    ASSERT_EQ(QApplication::exec(), 0);
    // Closing gives the points' storage back, so a capacity of 0 shows that the close path ran,
    // unlike a plain destruction of the form. The mark must survive it, since nobody agreed to
    // lose the run.
    ASSERT_EQ(form->Recorder.points().capacity(), 0) << "the window was closed";
    EXPECT_EQ(journalFiles().size(), 2);
    form.reset();
    startAgain();
    EXPECT_EQ(lostRunNotices().size(), 1);
}

TEST_F(RunJournalForm, AJournalThatCannotBeWrittenStopsWithOneMessageAndTheRunGoesOn) {
    QTemporaryDir stateFile;
    const QString notAFolder = stateFile.filePath(QStringLiteral("file"));
    // An ordinary file stands where the state folder should be, so no folder can be made beneath
    // it.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    std::optional<FileSizeLimit> diskLimit;
    // The expected texts are built before a case changes anything. The folder case comes last
    // because the variable it sets stays set for the rest of the test.
    const struct {
        const char* name;
        std::function<void()> prepare;
        QString error;
    } cases[] = {
        {"a disk that takes no more", [&] { diskLimit.emplace(0); },
         "Cannot write the journal " + journalPath(QStringLiteral("run-20260314-092653.csv")) +
             ": File too large. The run goes on without a journal; its points are kept in "
             "memory."},
        {"a folder that cannot be made",
         [&] { qputenv("XDG_STATE_HOME", QFile::encodeName(notAFolder)); },
         "Cannot create the journal folder " + notAFolder +
             "/laserpower; the run goes on without a journal."},
    };
    for (const auto& trouble : cases) {
        SCOPED_TRACE(trouble.name);
        trouble.prepare();
        dialogs.shown.clear();
        form->Stop1->Click();
        recordRun("0", 5, 400ms);
        diskLimit.reset();
        // Comparing the whole list shows that five points against a broken journal give one
        // message, not one for each point.
        EXPECT_EQ(dialogs.errors(), QStringList({trouble.error}));
        EXPECT_EQ(pointsStored(), 5u);
        EXPECT_FALSE(form->Start1->Enabled()) << "the run goes on";
        clock.advance(1s); // the next run is named by another second
    }
}

TEST_F(RunJournalForm, OnlyTheTenNewestJournalsAreKept) {
    QDir().mkpath(journalDir());
    for (int day = 1; day <= 12; ++day) {
        // Zero padding makes the names sort by date, so day 4 comes before day 12.
        const QString old =
            journalPath(QStringLiteral("run-202601%1-120000.txt").arg(day, 2, 10, QChar('0')));
        QFile(old).open(QIODevice::WriteOnly);
        QFile(old + ".open").open(QIODevice::WriteOnly);
    }
    recordRun("0", 1, 400ms);
    // Journals an earlier version wrote as data files count among the kept ones.
    QStringList kept = journalFiles().filter(QRegularExpression("(txt|csv)$"));
    // Twelve old journals and the new one make 13, so the three oldest go: days 1 to 3, which
    // leaves day 4 in front. The pattern leaves the .open marks out of the count.
    ASSERT_EQ(kept.size(), 10);
    EXPECT_EQ(kept.front(), "run-20260104-120000.txt");
    EXPECT_EQ(kept.back(), "run-20260314-092653.csv");
    EXPECT_FALSE(QFile::exists(journalPath("run-20260103-120000.txt.open")));
}

TEST_F(RunJournalForm, TwoRunsStartedWithinOneSecondKeepBothJournals) {
    recordRun("0", 2, 400ms);
    recordRun("0", 3, 100ms); // started 0.8 s after the first, within the same second
    // The second name gets -2 instead of overwriting the first. It sorts ahead because '-'
    // precedes '.'. The first run has lost its mark, as recordRun agreed to give up its two
    // points.
    EXPECT_EQ(journalFiles(),
              QStringList({"run-20260314-092653-2.csv", "run-20260314-092653-2.csv.open",
                           "run-20260314-092653.csv"}));
    EXPECT_EQ(pointRows(contentOf(journalPath("run-20260314-092653.csv"))).size(), 1 + 2);
    EXPECT_EQ(pointRows(contentOf(journalPath("run-20260314-092653-2.csv"))).size(), 1 + 3);
}

TEST_F(RunJournalForm, StartOverUnsavedPointsAsksFirstAndCancelLeavesTheRunAsItWas) {
    recordRun("0", 3, 400ms);
    form->Stop1->Click();
    const QStringList journalsBefore = journalFiles();
    // A copy is taken because the recorder's own values are what the cancelled Start might change.
    const std::vector<double> pointsBefore(form->Recorder.points().values().begin(),
                                           form->Recorder.points().values().end());

    dialogs.confirmAnswers = {false};
    form->Start1->Click();
    EXPECT_EQ(dialogs.texts(ShownBox::Kind::Confirm),
              QStringList({"The run's 3 points have not been saved. Start a new run anyway?"}));
    EXPECT_EQ(dialogs.shown.back().title, "laserpower");
    EXPECT_TRUE(menuIsStopped());
    EXPECT_EQ(std::vector<double>(form->Recorder.points().values().begin(),
                                  form->Recorder.points().values().end()),
              pointsBefore);
    EXPECT_EQ(pointsOnChart(), 3);
    EXPECT_EQ(journalFiles(), journalsBefore) << "the journal and its mark as they were";

    dialogs.confirmAnswers = {true};
    // The clock stands 3 × 400 ms after the first start, so the new run is named by the next
    // second and its mark can't be mistaken for the old one's.
    form->Start1->Click();
    EXPECT_FALSE(form->Start1->Enabled()) << "the new run is under way";
    EXPECT_EQ(pointsStored(), 0u);
    EXPECT_FALSE(QFile::exists(journalPath("run-20260314-092653.csv.open")))
        << "given up knowingly: kept, but not told as lost";
    EXPECT_TRUE(QFile::exists(journalPath("run-20260314-092653.csv")));
}

TEST_F(RunJournalForm, StartAsksNothingWhenEveryPointIsSaved) {
    recordRun("0", 2, 400ms);
    form->Stop1->Click();
    saveData(out.filePath(QStringLiteral("all.txt")));
    form->Start1->Click();
    EXPECT_TRUE(dialogs.texts(ShownBox::Kind::Confirm).isEmpty());
    EXPECT_FALSE(form->Start1->Enabled());
}

} // namespace
} // namespace run_journal_test

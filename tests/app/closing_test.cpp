// SPDX-License-Identifier: MIT
// Closing the window while a run holds points that no data file has taken since they were
// recorded: the question, what each answer leaves, and when nothing is asked.
#include "run_form.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace closing_test {
namespace {

using namespace std::chrono_literals;

// The window is shown first because a hidden one has nothing to close, and its native handle, used
// by one of the ways to close, exists only once it is shown.
class Closing : public RunForm {
protected:
    void SetUp() override {
        RunForm::SetUp();
        form->show();
    }

    // A new run at interval 0, where every reading is a point, with `points` recorded.
    void recordRun(int points) {
        // Stopping first lets a test call this repeatedly, whether or not a run is still going
        // from the last round.
        form->Stop1->Click();
        type(form->Edit2, "0");
        form->Start1->Click();
        recordMore(points);
    }

    void recordMore(int points) {
        for (int i = 0; i < points; ++i) {
            readAfter(400ms);
        }
    }

    void saveData(const QString& chosen) {
        dialogs.saveAnswers.push_back(chosen);
        form->Data1->Click();
    }

    // Only the confirm boxes count, so error boxes from a failed save do not disturb the checks on
    // what was asked.
    QStringList questions() const { return dialogs.texts(ShownBox::Kind::Confirm); }

    QTemporaryDir out;
};

// Both ways an operator can close must behave alike, so the tests loop over this table. Each entry
// takes the form as an argument because the table outlives the form of any one test.
const struct {
    const char* name;
    std::function<void(TForm1&)> close;
} kOperatorCloses[] = {
    {"File > Exit", [](TForm1& form) { form.Exit1->Click(); }},
    {"the window's close box", [](TForm1& form) { form.windowHandle()->close(); }},
};

TEST_F(Closing, CancelKeepsTheWindowTheRunAndItsPoints) {
    recordRun(3);
    for (const auto& way : kOperatorCloses) {
        SCOPED_TRACE(way.name);
        dialogs.shown.clear();
        dialogs.confirmAnswers = {false};
        way.close(*form);
        // The count is taken from the recorder, as it differs by round: 3 points at the first
        // question and 4 at the second, after the one recorded below.
        EXPECT_EQ(questions(),
                  QStringList({QStringLiteral("The run's %1 points have not been saved. Close "
                                              "anyway?")
                                   .arg(form->Recorder.points().values().size())}));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Recorder.state(), RunState::Running);
        // Closing gives up the points' storage, so capacity left above zero shows that a cancelled
        // close stopped before that step. Recording further would make no sense without it.
        ASSERT_GT(form->Recorder.points().capacity(), 0);
        recordMore(1);
    }
    EXPECT_EQ(form->Recorder.points().values().size(), 5u) << "the run went on recording";
    EXPECT_EQ(pointsOnChart(), 5);
}

TEST_F(Closing, OkClosesAndReleasesThePoints) {
    for (const auto& way : kOperatorCloses) {
        SCOPED_TRACE(way.name);
        // The previous round really closed the window, so it is shown again before the next run.
        form->show();
        recordRun(2);
        dialogs.shown.clear();
        dialogs.confirmAnswers = {true};
        way.close(*form);
        EXPECT_EQ(questions().size(), 1);
        EXPECT_FALSE(form->isVisible());
        // Capacity rather than size is checked: an emptied list could still hold its memory.
        EXPECT_EQ(form->Recorder.points().capacity(), 0);
    }
}

TEST_F(Closing, TheQuestionCountsThePointsRecordedSinceTheLastSave) {
    recordRun(4);
    saveData(out.filePath("run.txt"));
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" | ").toStdString();
    EXPECT_EQ(form->unsavedPointCount(), 0);
    recordMore(2);
    // Four points are in the file and six in the run, so 6 - 4 = 2 are at stake. The question must
    // name this number and not the run's total.
    EXPECT_EQ(form->unsavedPointCount(), 2);
    dialogs.confirmAnswers = {false};
    form->Exit1->Click();
    EXPECT_EQ(questions(), QStringList({"The run's 2 points have not been saved. Close anyway?"}));
}

TEST_F(Closing, AFailedOrCancelledSaveLeavesThePointsUnsaved) {
    recordRun(3);
    saveData(out.filePath("no such folder/run.txt"));
    ASSERT_EQ(dialogs.errors().size(), 1);
    form->Data1->Click(); // the dialog cancelled
    // Neither the failed write nor the cancelled dialog may move the mark of what is saved;
    // otherwise closing would drop three points without a word.
    EXPECT_EQ(form->unsavedPointCount(), 3);
}

TEST_F(Closing, NothingUnsavedClosesAtOnce) {
    // The order matters: the first case needs a form that has not recorded yet, and the later ones
    // leave a run behind. Each preparation runs once per way of closing, so it must be repeatable.
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"no run yet", [] {}},
        {"a run without points", [this] { recordRun(0); }},
        {"every point saved",
         [this] {
             recordRun(3);
             form->Stop1->Click();
             saveData(out.filePath("run.txt"));
         }},
    };
    for (const auto& c : cases) {
        for (const auto& way : kOperatorCloses) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            form->show();
            c.before();
            way.close(*form);
            // The shown boxes are not cleared between rounds, so a question in an earlier round
            // would still fail here.
            EXPECT_TRUE(questions().isEmpty());
            EXPECT_FALSE(form->isVisible());
        }
    }
}

TEST_F(Closing, QuittingTheApplicationClosesWithoutAsking) {
    recordRun(3);
    // The question would be answered Cancel and keep the loop running; this ends it all the same.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(2000);
    // The quit is queued because it has an effect only once the event loop started below is
    // running.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // A normal quit returns 0, while the timer above ends the loop with 1, so a quit that was held
    // up fails here instead of hanging the test.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Recorder.points().capacity(), 0)
        << "the window's close still releases the points";
}

} // namespace
} // namespace closing_test

// SPDX-License-Identifier: MIT
// Starting, pausing, resuming and stopping a run; the run menu, the time left and the statistics
// window that show it.
#include "form1.h"

#include "statistics_channel.h"
#include "statistics_window.h"

#include "exceptions.h"
#include "latin1_text.h"
#include "time_left.h"

#include <optional>

void TForm1::Start1Click(TObject* /*Sender*/) {
    if (unsavedPointCount() > 0 &&
        !giveUpUnsavedPoints(QStringLiteral("Start a new run anyway?"))) {
        return;
    }
    // Everything the run needs is had before anything changes, so a run that cannot be held leaves
    // the last run's points, the menu and the state as they were.
    const RunPlan plan{IntervalSec, TotalPoints, runChannels()};
    // Two meters of the bench that name one port would be one column twice.
    if (!channelsValid(plan.channels)) {
        throw Exception(QStringLiteral("Two meters of the bench name one port, so they cannot be "
                                       "recorded as one run; the run was not started"));
    }
    std::optional<RunBuffer> buffer = RunRecorder::bufferFor(plan);
    if (!buffer) {
        throw EOutOfMemory(
            QStringLiteral(
                "Not enough memory to record a run of %1 points; the run was not started")
                .arg(std::max(TotalPoints, 0)));
    }
    // The last run's points are given up by the new run, but not its unsaved ones' journal; the
    // new run's journal is headed with the run as it starts.
    putJournalAside();

    Edit8->setText(Edit6->text());
    Label4->setCaption(latin1Text(timeUnitLabel(ComboBox3->ItemIndex())));
    m_pointsSaved = 0;
    m_firstChannelSaved = 0;
    Series1->Clear();
    showRunChannels(plan.channels, m_bench.colours());
    m_runBench = bench();
    Recorder.start(plan, std::move(*buffer));
    m_openedRun.reset();
    showRunUnit();
    showFiguresOwner();
    startJournal();
    showRunMenu();
}

void TForm1::Pause1Click(TObject* /*Sender*/) {
    if (Recorder.state() == RunState::Running) {
        Recorder.pause();
        showRunMenu();
        ShowRmsDev();
    } else if (Recorder.state() == RunState::Paused) {
        // Resuming resets nothing: the statistics, the points left and the running time go on.
        Recorder.resume();
        showRunMenu();
    }
}

void TForm1::Stop1Click(TObject* /*Sender*/) {
    finishRun();
}

void TForm1::BackToStopped() {
    Recorder.stop();
    showRunMenu();
}

void TForm1::showRunMenu() {
    const bool stopped = Recorder.state() == RunState::Stopped;
    // No new run without a meter; a run under way can still be paused, resumed and ended.
    m_startGateShown = m_bench.readyToRecord();
    Start1->setEnabled(stopped && m_startGateShown);
    Pause1->setEnabled(!stopped);
    Pause1->setCaption(Recorder.state() == RunState::Paused ? QStringLiteral("&Resume")
                                                            : QStringLiteral("&Pause"));
    Stop1->setEnabled(!stopped);
    // A run under way stays on screen until it ends.
    Open1->setEnabled(stopped);
    // The bench stays as it is while a run records it.
    m_bench.setLocked(!stopped);
    showBenchMenu();
    // A run's start and end change its figures too: its start time, and the running time.
    showStatistics();
}

void TForm1::Statistics1Click(TObject* /*Sender*/) {
    if (!m_statisticsWindow) {
        m_statisticsWindow = new StatisticsWindow(this);
    }
    m_statisticsWindow->openBeside(*this);
    showStatistics();
}

void TForm1::showStatistics() {
    if (m_statisticsWindow && m_statisticsWindow->isVisible()) {
        m_statisticsWindow->showFigures(
            Recorder, statisticsChannels(Recorder.plan().channels, unitOfRunOnScreen()));
    }
}

void TForm1::showTimeLeft() {
    const TimeLeft left = timeLeft(Recorder.pointsLeft(), IntervalSec);
    Edit8->setText(QString::number(left.amount));
    Label4->setCaption(latin1Text(left.unitLabel));
}

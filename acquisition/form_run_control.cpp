// SPDX-License-Identifier: MIT
// Starting, pausing, resuming and stopping a run; the run menu and the time left that show it.
#include "form1.h"

#include "exceptions.h"
#include "time_left.h"

#include <algorithm>
#include <optional>

namespace {

// Room beyond the run's own points; it bounds a run that has no end of its own.
constexpr std::int64_t kSpareSamples = 1000;

// Both outside the readings the cycle accepts, so a run's first point becomes its maximum and its
// minimum.
constexpr double kMaxPowerAtStart = -1000.0;
constexpr double kMinPowerAtStart = 10000.0;

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void TForm1::Start1Click(TObject* /*Sender*/) {
    if (unsavedPointCount() > 0 &&
        !giveUpUnsavedPoints(QStringLiteral("Start a new run anyway?"))) {
        return;
    }
    // Everything the run needs is had before anything changes, so a run that cannot be held leaves
    // the last run's points, the menu and the state as they were.
    const std::int64_t points = std::max<std::int64_t>(TotalPoints, 0);
    std::optional<RunBuffer> buffer = RunBuffer::allocate(points + kSpareSamples);
    if (!buffer) {
        throw EOutOfMemory(
            QStringLiteral(
                "Not enough memory to record a run of %1 points; the run was not started")
                .arg(points));
    }
    startJournal();

    Edit8->setText(Edit6->text());
    Label4->setCaption(latin1(timeUnitLabel(ComboBox3->ItemIndex())));
    PointsLeft = TotalPoints;
    Samples = std::move(*buffer);
    m_lastRecordedDue = 0;
    m_pointsSaved = 0;
    Series1->Clear();
    MaxPower = kMaxPowerAtStart;
    MinPower = kMinPowerAtStart;
    SumPower = 0.0;
    m_runTiming.start(m_clock.now());
    RunState = kRunRunning;
    showRunMenu();
}

void TForm1::Pause1Click(TObject* /*Sender*/) {
    if (RunState == kRunRunning) {
        RunState = kRunPaused;
        m_runTiming.pause(m_clock.now());
        showRunMenu();
        ShowRmsDev();
    } else if (RunState == kRunPaused) {
        // Resuming resets nothing: the statistics, the points left and the running time go on.
        RunState = kRunRunning;
        m_runTiming.resume(m_clock.now());
        showRunMenu();
    }
}

void TForm1::Stop1Click(TObject* /*Sender*/) {
    finishRun();
}

void TForm1::BackToStopped() {
    RunState = kRunStopped;
    showRunMenu();
}

void TForm1::showRunMenu() {
    const bool stopped = RunState == kRunStopped;
    // No new run without a meter; a run under way can still be paused, resumed and ended.
    Start1->setEnabled(stopped && m_linkState == LinkState::Answering);
    Pause1->setEnabled(!stopped);
    Pause1->setCaption(RunState == kRunPaused ? QStringLiteral("&Resume")
                                              : QStringLiteral("&Pause"));
    Stop1->setEnabled(!stopped);
}

void TForm1::showTimeLeft() {
    const TimeLeft left = timeLeft(PointsLeft, IntervalSec);
    Edit8->setText(QString::number(left.amount));
    Label4->setCaption(latin1(left.unitLabel));
}

// SPDX-License-Identifier: MIT
// Recording a run: each accepted reading goes to the run, and each point it records is shown in
// the readouts and on the chart and journaled.
#include "form1.h"

#include "point_caption.h"

void TForm1::CountReading(double power, std::int64_t clockMs) {
    Recorder.takeReading(power, clockMs);
}

void TForm1::pointRecorded() {
    ShowMaxMinAver();
    showStatistics();
    journalNewestPoint();
    const RunBuffer& points = Recorder.points();
    Series1->AddXY(static_cast<double>(points.count() - 1), points.values().back());
}

QString TForm1::chartPointText(int index) const {
    const RunBuffer& points = Recorder.points();
    // Closing releases the points before the chart goes.
    if (index < 0 || index >= points.count()) {
        return {};
    }
    const auto at = static_cast<std::size_t>(index);
    return pointCaption(index, points.timesSec()[at], points.clockTimesMs()[at],
                        points.values()[at], unitOfRunOnScreen());
}

void TForm1::runEnded() {
    finishRun();
}

void TForm1::pointsLeftChanged() {
    showTimeLeft();
}

void TForm1::followRunSchedule() {
    Recorder.followSchedule(Session.linkState() == MeterSession::LinkState::Answering);
}

void TForm1::finishRun() {
    BackToStopped();
    syncJournal();
    ShowRmsDev();
}

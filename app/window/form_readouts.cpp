// SPDX-License-Identifier: MIT
// The run's Max, Min, Aver and RmsDev readouts on the chart, in the meter's own unit, and whose
// they are.
#include "form1.h"

#include "readouts.h"

// Called with a point recorded, so the figures are there.
void TForm1::ShowMaxMinAver() {
    const RunStatistics& figures = Recorder.statistics();
    max_power_text->setCaption(maxPowerText(figures.max().value_or(0.0), unitOfRunOnScreen()));
    min_power_text->setCaption(minPowerText(figures.min().value_or(0.0), unitOfRunOnScreen()));
    aver_power_text->setCaption(averPowerText(figures.mean().value_or(0.0), unitOfRunOnScreen()));
}

// The run's figures are its first meter's. A file of one meter does not name it.
void TForm1::showFiguresOwner() {
    const RunChannels& channels = Recorder.plan().channels;
    std::optional<std::string> owner;
    if (!channels.meters.empty()) {
        owner = channels.meters.front().port;
    } else if (!m_openedRun) {
        owner = runBenchOnScreen().meters.front().portName;
    }
    const bool said = owner && (channels.meters.size() > 1 || benchMeterCount() > 1);
    if (said) {
        FiguresOwnerText->setCaption(
            QStringLiteral("%1's figures:").arg(QString::fromStdString(*owner)));
    }
    FiguresOwnerText->setVisible(said);
}

void TForm1::ShowRmsDev() {
    const std::optional<double> deviation = Recorder.statistics().standardDeviation();
    if (!deviation) {
        return; // one point or none: the readout keeps what it showed
    }
    rmsdev_text->setCaption(rmsDevText(*deviation, unitOfRunOnScreen()));
}

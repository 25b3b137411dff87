// SPDX-License-Identifier: MIT
// The run's Max, Min, Aver and RmsDev readouts on the chart, in the meter's own unit.
#include "form1.h"

#include "readouts.h"

// Called with a point recorded, so the figures are there.
void TForm1::ShowMaxMinAver() {
    const RunStatistics& figures = Recorder.statistics();
    max_power_text->setCaption(maxPowerText(figures.max().value_or(0.0), unitOfRunOnScreen()));
    min_power_text->setCaption(minPowerText(figures.min().value_or(0.0), unitOfRunOnScreen()));
    aver_power_text->setCaption(averPowerText(figures.mean().value_or(0.0), unitOfRunOnScreen()));
}

void TForm1::ShowRmsDev() {
    const std::optional<double> deviation = Recorder.statistics().standardDeviation();
    if (!deviation) {
        return; // one point or none: the readout keeps what it showed
    }
    rmsdev_text->setCaption(rmsDevText(*deviation, unitOfRunOnScreen()));
}

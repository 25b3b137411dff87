// SPDX-License-Identifier: MIT
// The run's Max, Min, Aver and RmsDev readouts on the chart, in the meter's own unit.
#include "form1.h"

#include "readouts.h"

void TForm1::ShowMaxMinAver() {
    max_power_text->setCaption(maxPowerText(Recorder.maxPower(), unitOfRunOnScreen()));
    const MinPowerReadout min = minPowerReadout(Recorder.minPower(), unitOfRunOnScreen());
    // A minimum below -10 reads -9.999 and stays so: later points are compared with that.
    Recorder.keepMinimumAsShown(min.minPower);
    min_power_text->setCaption(min.text);
    aver_power_text->setCaption(averPowerText(Recorder.averPower(), unitOfRunOnScreen()));
}

void TForm1::ShowRmsDev() {
    const std::optional<double> deviation = Recorder.rmsDeviation();
    if (!deviation) {
        return; // one point or none: the readout keeps what it showed
    }
    const RmsDevReadout readout = rmsDevReadout(*deviation, unitOfRunOnScreen());
    RmsDev = readout.rmsDev;
    rmsdev_text->setCaption(readout.text);
}

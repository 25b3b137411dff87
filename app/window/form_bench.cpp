// SPDX-License-Identifier: MIT
// The bench: meters added beside the first (File > Add meter, File > Remove meter), each read at
// its own pace and shown in its readout and trace, and the ratio of two of them (View > Ratio).
#include "form1.h"

#include "add_meter_window.h"
#include "ratio_window.h"

#include "readouts.h"

std::optional<QString> TForm1::addBenchMeter(int portNumber) {
    if (const std::optional<std::string> why = m_bench.add(portNumber)) {
        return QString::fromStdString(*why);
    }
    return std::nullopt;
}

void TForm1::benchMeterAdded(std::size_t meter) {
    if (meter == 0) {
        portOpened();
        return;
    }
    m_benchView->addReadout(meter, m_bench.colour(meter));
    showRunMenu();
    showRatioChoice();
    showBenchReadings();
    const int portNumber = benchMeter(meter).portNumber();
    showAddMeterOpened(portNumber);
    keptBenchMeterSettled(portNumber, std::nullopt);
}

void TForm1::benchMeterRefused(const MeterRefusedEvent& refused) {
    if (m_bench.meterCount() == 0) {
        portRefused(refused.portNumber, refused.opening);
        return;
    }
    refuseBenchMeter(refused.portNumber,
                     refused.why ? QString::fromStdString(*refused.why)
                                 : *openingRefusal(refused.portNumber, refused.opening));
}

// Told where it was asked for: in the reopening of the kept bench, else in File > Add meter.
void TForm1::refuseBenchMeter(int portNumber, const QString& why) {
    if (!keptBenchMeterSettled(portNumber, why)) {
        showAddMeterRefused(portNumber, why);
    }
}

void TForm1::removeBenchMeter(std::size_t meter) {
    if (meter > 0) {
        m_bench.remove(meter);
    }
}

void TForm1::benchMeterRemoved(std::size_t meter) {
    m_benchView->removeReadout(meter);
    showBenchReadings();
    // The ratio's choices name the bench's meters.
    showRatio();
    showRunMenu();
}

void TForm1::showMeterReading(std::size_t meter, double power) {
    const std::optional<QString> port =
        benchMeterCount() > 1 ? std::optional(QString::fromStdString(benchMeter(meter).portName()))
                              : std::nullopt;
    m_benchView->showText(benchReadout(meter),
                          meterReadoutText(power, benchMeter(meter).unit(), port));
}

// A readout that says no reading keeps what it says until the next.
void TForm1::showBenchReadings() {
    m_benchView->narrowReadouts(benchMeterCount());
    for (std::size_t meter = 0; meter < benchMeterCount(); ++meter) {
        if (const std::optional<TimedPower>& newest = m_bench.readings().newest(meter)) {
            showMeterReading(meter, newest->power);
        }
    }
    m_benchView->layout();
    showFiguresOwner();
}

void TForm1::showStartGate() {
    if (m_bench.readyToRecord() != m_startGateShown) {
        showRunMenu();
    }
}

// --- The run's channels ------------------------------------------------------------------------

RunChannels TForm1::runChannels() const {
    // One meter without a ratio is a run as the window always recorded it.
    if (benchMeterCount() == 1 && !m_bench.ratio()) {
        return {};
    }
    RunChannels channels;
    for (std::size_t meter = 0; meter < benchMeterCount(); ++meter) {
        channels.meters.push_back({benchMeter(meter).portName(), benchMeter(meter).unit()});
    }
    channels.ratio = ratioChoice();
    return channels;
}

RunBench TForm1::bench() const {
    RunBench bench;
    for (std::size_t meter = 0; meter < benchMeterCount(); ++meter) {
        bench.meters.push_back(runMeter(benchMeter(meter)));
    }
    bench.ratio = ratioChoice();
    return bench;
}

void TForm1::showBenchMenu() {
    const bool stopped = Recorder.state() == RunState::Stopped;
    AddMeter1->setEnabled(stopped && benchMeterCount() < kMaxBenchMeters);
    RemoveMeter1->removeItems();
    for (std::size_t meter = 1; meter < benchMeterCount(); ++meter) {
        TMenuItem* item =
            RemoveMeter1->addItem(QString::fromStdString(benchMeter(meter).portName()));
        item->OnClick = [this, meter](TObject* /*Sender*/) { removeBenchMeter(meter); };
    }
    RemoveMeter1->setEnabled(stopped && benchMeterCount() > 1);
    Ratio1->setEnabled(stopped && benchMeterCount() > 1);
    // Their choices could not be taken while a run records the bench.
    if (!stopped) {
        for (QWidget* chooser :
             {static_cast<QWidget*>(m_addMeterWindow), static_cast<QWidget*>(m_ratioWindow)}) {
            if (chooser) {
                chooser->close();
            }
        }
    }
    showAlignmentSources();
}

// SPDX-License-Identifier: MIT
// The bench: meters added beside the first (File > Add meter, File > Remove meter), each read at
// its own pace and shown in its readout and trace, and the ratio of two of them (View > Ratio).
#include "form1.h"

#include "add_meter_window.h"
#include "bench_colours.h"
#include "ratio_window.h"
#include "reading_field.h"

#include "overloaded.h"
#include "port_listing.h"
#include "readouts.h"

#include <algorithm>

std::size_t TForm1::benchMeterCount() const {
    return 1 + m_benchViews.size();
}

Meter& TForm1::benchMeter(std::size_t meter) {
    return meter == 0 ? *Meter1 : m_benchViews[meter - 1]->meter();
}

const Meter& TForm1::benchMeter(std::size_t meter) const {
    return meter == 0 ? *Meter1 : m_benchViews[meter - 1]->meter();
}

TEdit& TForm1::benchReadout(std::size_t meter) {
    return meter == 0 ? *Edit3 : m_benchViews[meter - 1]->readout();
}

void TForm1::BenchTimerTimer(std::size_t meter) {
    if (meter > 0 && meter < benchMeterCount() && benchMeter(meter).tick()) {
        followRunSchedule();
    }
}

std::optional<QString> TForm1::addBenchMeter(int portNumber) {
    const std::size_t meters = benchMeterCount() + m_openingViews.size();
    if (std::optional<QString> why = benchClosed(meters)) {
        return why;
    }
    // Opened twice, under its own name or another of its device's, a meter would be joined
    // through this window's own server and read as two.
    const QString device = deviceOfPort(Meter1->ports(), portNumber);
    std::vector<int> onBench{Meter1->portNumber()};
    for (const auto& views : {&m_benchViews, &m_openingViews}) {
        for (const std::unique_ptr<BenchMeterView>& view : *views) {
            onBench.push_back(view->meter().portNumber());
        }
    }
    for (const int other : onBench) {
        if (other == portNumber) {
            return QStringLiteral("COM%1 is on the bench already.").arg(portNumber);
        }
        if (!device.isEmpty() && deviceOfPort(Meter1->ports(), other) == device) {
            return QStringLiteral("COM%1 is COM%2's device, on the bench already.")
                .arg(portNumber)
                .arg(other);
        }
    }
    std::vector<QColor> taken{kMeterColours.front()};
    for (const auto& views : {&m_benchViews, &m_openingViews}) {
        for (const std::unique_ptr<BenchMeterView>& view : *views) {
            taken.push_back(view->colour());
        }
    }
    auto view = std::make_unique<BenchMeterView>(
        m_clock, Meter1->ports(), *this, *Chart1, freeMeterColour(taken),
        [this](BenchMeterView& heardFrom, const MeterReport& report) {
            benchMeterHeard(heardFrom, report);
        });
    BenchMeterView* opening = view.get();
    opening->timer().OnTimer = [this, opening](TObject* /*Sender*/) {
        continueTick([&] { BenchTimerTimer(benchIndexOf(*opening)); });
    };
    m_openingViews.push_back(std::move(view));
    opening->meter().startOpening(portNumber, [this, opening](const PortOpening& result) {
        benchMeterOpened(*opening, result);
    });
    return std::nullopt;
}

void TForm1::benchMeterOpened(BenchMeterView& view, const PortOpening& opening) {
    const auto waiting = std::find_if(
        m_openingViews.begin(), m_openingViews.end(),
        [&](const std::unique_ptr<BenchMeterView>& each) { return each.get() == &view; });
    if (waiting == m_openingViews.end()) {
        return;
    }
    std::unique_ptr<BenchMeterView> opened = std::move(*waiting);
    m_openingViews.erase(waiting);
    const int portNumber = opened->meter().portNumber();
    std::optional<QString> refusal = openingRefusal(portNumber, opening);
    if (!refusal) {
        refusal = benchClosed(benchMeterCount());
    }
    if (refusal) {
        refuseBenchMeter(portNumber, *refusal);
        // Let go from the event loop: the opening's own call is still on the stack.
        opened->meter().close();
        m_closingViews.push_back(std::move(opened));
        QMetaObject::invokeMethod(
            this, [this] { m_closingViews.clear(); }, Qt::QueuedConnection);
        return;
    }
    BenchMeterView& added = *opened;
    m_benchViews.push_back(std::move(opened));
    m_benchReadings.addMeter();
    added.timer().setEnabled(true);
    showRunMenu();
    showRatioChoice();
    showBenchReadings();
    // Shown only in its place: before, it would stand over another's.
    added.readout().show();
    showAddMeterOpened(portNumber);
    keptBenchMeterSettled(portNumber, std::nullopt);
}

std::optional<QString> TForm1::benchClosed(std::size_t meters) const {
    if (Recorder.state() != RunState::Stopped) {
        return QStringLiteral("The bench stays as it is while a run records it.");
    }
    if (meters >= kMaxBenchMeters) {
        return QStringLiteral("A bench holds %1 meters at the most.").arg(kMaxBenchMeters);
    }
    return std::nullopt;
}

// Told where it was asked for: in the reopening of the kept bench, else in File > Add meter.
void TForm1::refuseBenchMeter(int portNumber, const QString& why) {
    if (!keptBenchMeterSettled(portNumber, why)) {
        showAddMeterRefused(portNumber, why);
    }
}

void TForm1::removeBenchMeter(std::size_t meter) {
    if (meter == 0 || meter >= benchMeterCount() || Recorder.state() != RunState::Stopped) {
        return;
    }
    m_benchReadings.removeMeter(meter);
    m_benchViews.erase(m_benchViews.begin() + static_cast<std::ptrdiff_t>(meter - 1));
    showBenchReadings();
    // A ratio that named the meter went with it.
    showRatio();
    showRunMenu();
}

std::vector<QColor> TForm1::benchColours() const {
    std::vector<QColor> colours{kMeterColours.front()};
    for (const std::unique_ptr<BenchMeterView>& view : m_benchViews) {
        colours.push_back(view->colour());
    }
    return colours;
}

void TForm1::showMeterReading(std::size_t meter, double power) {
    const std::optional<QString> port =
        benchMeterCount() > 1 ? std::optional(QString::fromStdString(benchMeter(meter).portName()))
                              : std::nullopt;
    showReadout(benchReadout(meter), meterReadoutText(power, benchMeter(meter).unit(), port));
}

// A readout that says no reading keeps what it says until the next.
void TForm1::showBenchReadings() {
    for (std::size_t meter = 0; meter < benchMeterCount(); ++meter) {
        TEdit& readout = benchReadout(meter);
        readout.resize(kReadingFieldSize);
        if (const std::optional<TimedPower>& newest = m_benchReadings.newest(meter)) {
            showMeterReading(meter, newest->power);
        }
    }
    layoutBenchReadouts();
    showFiguresOwner();
}

std::size_t TForm1::benchIndexOf(const BenchMeterView& view) const {
    for (std::size_t i = 0; i < m_benchViews.size(); ++i) {
        if (m_benchViews[i].get() == &view) {
            return i + 1;
        }
    }
    return benchMeterCount();
}

void TForm1::benchMeterHeard(BenchMeterView& view, const MeterReport& report) {
    // Told while it is being opened too: why it is not shared.
    if (const auto* log = std::get_if<LogEvent>(&report.event)) {
        logMeterLine(report.meter, *log);
        return;
    }
    const std::size_t meter = benchIndexOf(view);
    if (meter >= benchMeterCount()) {
        return; // still being opened
    }
    TEdit& readout = view.readout();
    std::visit(Overloaded{
                   [&](const UnitEvent& /*unit*/) { benchUnitTold(view); },
                   [&](const ReadingEvent& reading) {
                       benchUnitTold(view);
                       showMeterReading(meter, reading.power);
                       benchReadingAccepted(meter, reading);
                       Recorder.takeReading(meter, reading.power, reading.clockMs);
                   },
                   [&](const LinkEvent& link) {
                       if (link.state != MeterLinkState::Answering) {
                           readout.setText(QStringLiteral(" No Connection "));
                           benchMeterLost(meter);
                       }
                       showAlignmentLink();
                   },
                   [&](const HolderEvent& change) {
                       readout.setText(QStringLiteral(" Holder ended "));
                       readout.setToolTip(QString::fromStdString(holderChangeText(change)));
                   },
                   [&](const PaceEvent& pace) {
                       view.timer().setInterval(int(pace.tickInterval.count()));
                   },
                   // The bench's other meters are read, not calibrated, from this window.
                   [](const auto& /*not shown*/) {},
               },
               report.event);
}

void TForm1::benchReadingAccepted(std::size_t meter, const ReadingEvent& reading) {
    m_benchReadings.take(meter,
                         TimedPower{reading.power, benchMeter(meter).unit(), reading.clockMs});
    if (m_benchReadings.inRatio(meter)) {
        showRatioReading();
    }
    showAlignmentReading(meter, reading.power);
}

// Until a meter just added has told its unit, a run would record its column in a unit it may not
// have. A meter lost since keeps the unit it told: its cells are simply left empty.
bool TForm1::benchUnitsTold() const {
    return std::ranges::all_of(
        m_benchViews, [](const std::unique_ptr<BenchMeterView>& view) { return view->unitTold(); });
}

void TForm1::benchUnitTold(BenchMeterView& view) {
    if (view.noteUnitTold()) {
        showRunMenu();
    }
}

void TForm1::benchMeterLost(std::size_t meter) {
    m_benchReadings.forget(meter);
    if (m_benchReadings.inRatio(meter)) {
        showRatioReading();
    }
}

// --- The run's channels ------------------------------------------------------------------------

RunChannels TForm1::runChannels() const {
    // One meter without a ratio is a run as the window always recorded it.
    if (benchMeterCount() == 1 && !m_benchReadings.ratio()) {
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
        BenchMeterView* view = m_benchViews[meter - 1].get();
        item->OnClick = [this, view](TObject* /*Sender*/) {
            removeBenchMeter(benchIndexOf(*view));
        };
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

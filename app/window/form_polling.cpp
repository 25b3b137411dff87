// SPDX-License-Identifier: MIT
// The window's side of the bench: what its meters report is shown in their readouts, the chart's
// axis, the panel and the run menu, and each tick that moved a meter's dialogue on lets the run
// follow its schedule.
#include "form1.h"

#include "conversions.h"
#include "overloaded.h"

void TForm1::heard(const BenchEvent& event) {
    std::visit(Overloaded{
                   [this](const BenchReport& report) { meterHeard(report.meter, report.report); },
                   [this](const TickedEvent& /*ticked*/) { followRunSchedule(); },
                   [this](const MeterAddedEvent& added) { benchMeterAdded(added.meter); },
                   [this](const MeterRefusedEvent& refused) { benchMeterRefused(refused); },
                   [this](const MeterRemovedEvent& removed) { benchMeterRemoved(removed.meter); },
                   [this](const RatioEvent& /*ratio*/) { showRatio(); },
               },
               event);
}

void TForm1::meterHeard(std::size_t meter, const MeterReport& report) {
    std::visit(Overloaded{
                   [&](const UnitEvent& /*unit*/) {
                       if (meter == 0) {
                           showRunUnit();
                       }
                       showStartGate();
                   },
                   [&](const ReadingEvent& reading) { readingAccepted(meter, reading); },
                   [&](const LinkEvent& link) { linkStateChanged(meter, link.state); },
                   [&](const HolderEvent& change) { holderChanged(meter, change); },
                   // The bench's other meters are read, not calibrated, from this window.
                   [&](const auto& /*the panel's*/) {
                       if (meter == 0) {
                           firstMeterHeard(report.event);
                       }
                   },
               },
               report.event);
}

void TForm1::firstMeterHeard(const MeterEvent& event) {
    std::visit(Overloaded{
                   // The operator reads this figure, so it follows the desktop's decimal
                   // separator.
                   [this](const ReplyEvent& reply) { Edit1->setText(FloatToStr(reply.power)); },
                   [this](const PanelGainEvent& panel) { ShowCala(panel.cala); },
                   [this](const PanelZeroOffsetEvent& panel) { ShowCalb(panel.calb); },
                   [this](const GainCalibratedEvent& result) { gainCalibrated(result); },
                   [this](const ZeroCalibratedEvent& result) { zeroCalibrated(result); },
                   [this](const ProcedureEndedEvent& ended) { procedureEnded(ended); },
                   [this](const StoredEvent& stored) { parametersStored(stored); },
                   [this](const FailedEvent& failure) { failed(failure); },
                   // Procedures starting and parameters read for another program are not shown:
                   // the holder refuses what another program asks meanwhile, and the window's own
                   // buttons say enough. The pace is the bench's.
                   [](const auto& /*not shown*/) {},
               },
               event);
}

void TForm1::readingAccepted(std::size_t meter, const ReadingEvent& reading) {
    showMeterReading(meter, reading.power);
    if (m_bench.readings().inRatio(meter)) {
        showRatioReading();
    }
    showAlignmentReading(meter, reading.power);
    if (meter == 0) {
        CountReading(reading.power, reading.clockMs);
    } else {
        Recorder.takeReading(meter, reading.power, reading.clockMs);
    }
    showStartGate();
}

void TForm1::linkStateChanged(std::size_t meter, MeterLinkState state) {
    if (state != MeterLinkState::Answering) {
        benchReadout(meter).setText(QStringLiteral(" No Connection "));
        if (m_bench.readings().inRatio(meter)) {
            showRatioReading();
        }
    }
    showAlignmentLink();
    if (meter == 0) {
        showRunMenu();
    }
}

// The meter never went away: readings go on through the new holder, or from here. The field has
// room for the news; who ended and who holds the meter now is in its tool tip.
void TForm1::holderChanged(std::size_t meter, const HolderEvent& change) {
    TEdit& readout = benchReadout(meter);
    readout.setText(QStringLiteral(" Holder ended "));
    readout.setToolTip(QString::fromStdString(holderChangeText(change)));
}

// Only what this window asked for is its to show; another program's refusal is that program's.
void TForm1::failed(const FailedEvent& failure) {
    if (failure.askedBy == m_bench.requesterName()) {
        reportAfterThisEvent(
            std::make_exception_ptr(Exception(QString::fromStdString(failure.message))));
    }
}

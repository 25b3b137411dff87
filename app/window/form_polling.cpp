// SPDX-License-Identifier: MIT
// The window's side of the meter's dialogue: the timer drives the session, and what the session
// reports is shown in the reading fields, the chart's axis, the panel and the run menu.
#include "form1.h"

#include "conversions.h"
#include "meter_log.h"
#include "overloaded.h"

void TForm1::Reading_TimerTimer(TObject* /*Sender*/) {
    if (Meter1->tick()) {
        followRunSchedule();
    }
}

void TForm1::heard(const MeterReport& report) {
    std::visit(Overloaded{
                   [this](const UnitEvent& /*unit*/) { showRunUnit(); },
                   // The operator reads this figure, so it follows the desktop's decimal
                   // separator.
                   [this](const ReplyEvent& reply) { Edit1->setText(FloatToStr(reply.power)); },
                   [this](const ReadingEvent& reading) { readingAccepted(reading); },
                   [this](const PanelGainEvent& panel) { ShowCala(panel.cala); },
                   [this](const PanelZeroOffsetEvent& panel) { ShowCalb(panel.calb); },
                   [this](const GainCalibratedEvent& result) { gainCalibrated(result); },
                   [this](const ZeroCalibratedEvent& result) { zeroCalibrated(result); },
                   [this](const ProcedureEndedEvent& ended) { procedureEnded(ended); },
                   [this](const StoredEvent& stored) { parametersStored(stored); },
                   [this](const LinkEvent& link) { linkStateChanged(link.state); },
                   [this](const HolderEvent& change) { holderChanged(change); },
                   [this](const PaceEvent& pace) {
                       Reading_Timer->setInterval(int(pace.tickInterval.count()));
                   },
                   [this](const FailedEvent& failure) { failed(failure); },
                   [&](const LogEvent& log) { logMeterLine(report.meter, log); },
                   // Procedures starting and parameters read for another program are not shown:
                   // the holder refuses what another program asks meanwhile, and the window's own
                   // buttons say enough.
                   [](const auto& /*not shown*/) {},
               },
               report.event);
}

void TForm1::readingAccepted(const ReadingEvent& reading) {
    showMeterReading(0, reading.power);
    benchReadingAccepted(0, reading);
    CountReading(reading.power, reading.clockMs);
}

void TForm1::linkStateChanged(MeterLinkState state) {
    if (state != MeterLinkState::Answering) {
        Edit3->setText(QStringLiteral(" No Connection "));
        benchMeterLost(0);
    }
    showAlignmentLink();
    showRunMenu();
}

// The meter never went away: readings go on through the new holder, or from here. The field has
// room for the news; who ended and who holds the meter now is in its tool tip.
void TForm1::holderChanged(const HolderEvent& change) {
    Edit3->setText(QStringLiteral(" Holder ended "));
    Edit3->setToolTip(QString::fromStdString(holderChangeText(change)));
}

void TForm1::logMeterLine(const std::string& meter, const LogEvent& log) const {
    logOnStandardError(m_clock, "laserpower", meter, log.line);
}

// Only what this window asked for is its to show; another program's refusal is that program's.
void TForm1::failed(const FailedEvent& failure) {
    if (failure.askedBy == Meter1->requesterName()) {
        reportAfterThisEvent(
            std::make_exception_ptr(Exception(QString::fromStdString(failure.message))));
    }
}

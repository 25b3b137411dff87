// SPDX-License-Identifier: MIT
// The window's side of the meter's dialogue: the timer drives the session, and what the session
// reports is shown in the reading fields, the chart's axis, the panel and the run menu.
#include "form1.h"

#include "c_format.h"
#include "conversions.h"

void TForm1::Reading_TimerTimer(TObject* /*Sender*/) {
    if (Session.tick()) {
        followRunSchedule();
    }
}

void TForm1::unitKnown(PowerUnit /*unit*/) {
    showRunUnit();
}

void TForm1::powerReplied(double power) {
    // The operator reads this figure, so it follows the desktop's decimal separator.
    Edit1->setText(FloatToStr(power));
}

void TForm1::readingAccepted(double power, std::int64_t clockMs) {
    Edit3->setText(QString::fromStdString(cFormat(" P=%g%s", power, unitSymbol(Session.unit()))));
    showAlignmentReading(power);
    CountReading(power, clockMs);
}

void TForm1::panelGainRead(double cala) {
    ShowCala(cala);
}

void TForm1::panelZeroOffsetRead(double calb) {
    ShowCalb(calb);
}

void TForm1::linkStateChanged(MeterLinkState state) {
    if (state != MeterLinkState::Answering) {
        Edit3->setText(QStringLiteral(" No Connection "));
    }
    showAlignmentLink();
    showRunMenu();
}

// The meter never went away: readings go on through the new holder, or from here. The field has
// room for the news; who ended and who holds the meter now is in its tool tip.
void TForm1::holderChanged(const HolderChange& change) {
    Edit3->setText(QStringLiteral(" Holder ended "));
    Edit3->setToolTip(QString::fromStdString(holderChangeText(change)));
}

void TForm1::paceChanged(std::chrono::milliseconds tickInterval) {
    Reading_Timer->setInterval(int(tickInterval.count()));
}

// Only what this window asked for is its to show; another program's refusal is that program's.
void TForm1::failed(std::exception_ptr error, const std::string& askedBy) {
    if (askedBy == Session.requesterName()) {
        reportAfterThisEvent(error);
    }
}

void TForm1::parametersRead(const MeterParameters& /*parameters*/, const std::string& /*askedBy*/) {
}

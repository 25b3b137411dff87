// SPDX-License-Identifier: MIT
// The polling cycle: one tick sends a query, the next reads its reply and hands it on. It never
// stops: a lost meter is probed until it answers, an unplugged one looked for until it is back.
#include "form1.h"

#include "c_format.h"
#include "meter_commands.h"
#include "polling_pace.h"
#include "power_unit.h"
#include "reading_window.h"

namespace {

// A meter that leaves this many power queries in a row unanswered is lost.
constexpr int kSilentRepliesForLostMeter = 3;
// How often a lost meter is probed, or an unplugged one looked for: every fourth tick, with half
// a tick's room for the timer's jitter. A meter that answers again shows a reading within 1.5 s.
constexpr std::chrono::milliseconds kLinkAttemptPeriod = kPollingInterval * 7 / 2;

// Runs a calibration step whose failure must not cut the tick short: the reading is still shown
// and counted, and the failure reaches the error box once the tick has finished.
template <class Step> void runKeepingTheTick(std::exception_ptr& failure, Step&& step) {
    try {
        step();
    } catch (...) {
        failure = std::current_exception();
    }
}

using Gain = GainCalibrationStage;
using Panel = PanelRefreshStage;
using Zero = ZeroCalibrationStage;

} // namespace

void TForm1::Reading_TimerTimer(TObject* /*Sender*/) {
    // The tick that started a read goes on when the reply is in; until then nothing else goes
    // out, so the dialogue keeps its order.
    if (PortHandle.readPending()) {
        return;
    }
    // A handler's own write may have found the device gone since the last tick.
    if (m_linkState != LinkState::Unplugged && !PortHandle.isOpen()) {
        meterUnplugged();
    }
    switch (m_linkState) {
    case LinkState::Answering:
        AwaitingReply == 0 ? sendNextQuery() : readQueryReply();
        break;
    case LinkState::Lost:
        AwaitingReply == 0 ? probeWhenDue() : readProbeReply();
        break;
    case LinkState::Unplugged:
        reopenWhenDue();
        break;
    }
    if (m_linkState != LinkState::Unplugged && !PortHandle.isOpen()) {
        meterUnplugged();
    }
    followRunSchedule();
}

void TForm1::sendNextQuery() {
    AwaitingReply = 1;
    if (StatusKnown == 0) {
        askStatus();
    } else if (CalState == Gain::AskGain) {
        CalState = Gain::AwaitGain;
        SendCommand(kGainQuery);
    } else if (PanelState == Panel::AskGain) {
        PanelState = Panel::AwaitGain;
        SendCommand(kGainQuery);
    } else if (CalState == Gain::AskZeroOffset) {
        CalState = Gain::AwaitZeroOffset;
        SendCommand(kZeroOffsetQuery);
    } else if (PanelState == Panel::AskZeroOffset) {
        PanelState = Panel::AwaitZeroOffset;
        SendCommand(kZeroOffsetQuery);
    } else if (CalState == Gain::AskOffset) {
        CalState = Gain::AwaitOffset;
        SendCommand(kOffsetQuery);
    } else {
        if (ZeroState == Zero::AwaitPowerQuery) {
            ZeroState = Zero::AwaitReading;
        }
        SendCommand(kPowerQuery);
        PowerPending = 1;
    }
}

void TForm1::readReplyThen(void (TForm1::*step)(bool replied)) {
    PortHandle.startRead([this, step](const std::string& received) {
        continueTick([&] { (this->*step)(takeReply(received)); });
    });
}

void TForm1::readQueryReply() {
    AwaitingReply = 0;
    readReplyThen(&TForm1::takeQueryReply);
}

void TForm1::takeQueryReply(bool replied) {
    // The device has gone: no reply will come, and none is to be made up from the last one.
    if (!PortHandle.isOpen()) {
        meterUnplugged();
        return;
    }
    if (replied) {
        m_silentPowerReplies = 0;
    }

    if (StatusKnown == 0) {
        StatusKnown = 1;
        ParseStatusReply();
    } else if (CalState == Gain::AwaitGain) {
        CalState = Gain::AskZeroOffset;
        ParseCalaReply();
    } else if (PanelState == Panel::AwaitGain) {
        ParseCalaReply();
        ShowCala();
        PanelState = Panel::AskZeroOffset;
    } else if (CalState == Gain::AwaitZeroOffset) {
        CalState = Gain::AskOffset;
        ParseCalbReply();
    } else if (PanelState == Panel::AwaitZeroOffset) {
        PanelState = Panel::Idle;
        ParseCalbReply();
        ShowCalb();
    } else if (CalState == Gain::AwaitOffset) {
        CalState = Gain::AwaitReading;
        ParseOffsetReply();
    } else {
        takePowerReading(replied);
    }
}

void TForm1::takePowerReading(bool replied) {
    if (PowerPending == 1) {
        PowerPending = 0;
        // Silence is not a reading: the last value is neither shown as live nor recorded again.
        if (!replied) {
            if (++m_silentPowerReplies >= kSilentRepliesForLostMeter) {
                meterLost();
            }
            return;
        }
        ParsePowerReply();
    }
    if (!isValidReading(Power)) {
        meterLost();
        return;
    }

    std::exception_ptr calibrationFailure;
    if (CalState == Gain::AwaitReading) {
        CalState = Gain::Idle;
        runKeepingTheTick(calibrationFailure, [this] { SendNewCala(); });
        Button3->setEnabled(true);
    }
    const std::string reading = cFormat(" P=%g%s", Power, unitSymbol(PowerInWatts));
    if (ZeroState == Zero::AwaitReading) {
        runKeepingTheTick(calibrationFailure, [this] { SendNewCalb(); });
    }
    Edit3->setText(QString::fromStdString(reading));
    CountReading();
    if (calibrationFailure) {
        std::rethrow_exception(calibrationFailure);
    }
}

void TForm1::meterLost() {
    m_linkState = LinkState::Lost;
    AwaitingReply = 0;
    PowerPending = 0;
    m_silentPowerReplies = 0;
    CalState = askAgain(CalState);
    PanelState = askAgain(PanelState);
    Edit3->setText(QStringLiteral(" No Connection "));
    showRunMenu();
}

void TForm1::meterUnplugged() {
    // Closed at once, so the system can free the device and nothing is retried on it.
    PortHandle.close();
    meterLost();
    m_linkState = LinkState::Unplugged;
}

bool TForm1::linkAttemptDue() {
    const Clock::TimePoint now = m_clock.now();
    if (m_lastLinkAttempt && now - *m_lastLinkAttempt < kLinkAttemptPeriod) {
        return false;
    }
    m_lastLinkAttempt = now;
    return true;
}

void TForm1::probeWhenDue() {
    if (!linkAttemptDue()) {
        return;
    }
    AwaitingReply = 1;
    askStatus();
}

void TForm1::askStatus() {
    // The unit is read from the status reply alone: a late answer to an earlier query, left on
    // the line, would otherwise be taken for it, and a W meter read as mW.
    PortHandle.discardInput();
    SendCommand(kStatusQuery);
}

void TForm1::readProbeReply() {
    AwaitingReply = 0;
    readReplyThen(&TForm1::takeProbeReply);
}

void TForm1::takeProbeReply(bool replied) {
    if (!replied) {
        return;
    }
    // Back as after opening the port: another meter may have been plugged in, so its unit is
    // taken afresh.
    ParseStatusReply();
    m_linkState = LinkState::Answering;
    showRunMenu();
    // The first query goes out at once: the meter has been missed long enough.
    sendNextQuery();
}

void TForm1::reopenWhenDue() {
    if (!linkAttemptDue()) {
        return;
    }
    const std::optional<MappedPort> device = m_ports.portAgain(m_portNumber, m_portIdentity);
    if (!device || PortHandle.open(device->devicePath).result != PortAccess::Result::Free) {
        return;
    }
    m_linkState = LinkState::Lost;
    AwaitingReply = 1;
    askStatus();
}

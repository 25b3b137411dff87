// SPDX-License-Identifier: MIT
// The polling cycle: one tick sends a query, the next reads its reply and hands it on.
#include "form1.h"

#include "c_format.h"
#include "meter_commands.h"

namespace {

// Readings the meter may report; anything outside (or NaN) means the line carries no meter.
bool isValidReading(double power) {
    return power >= -100.0 && power <= 9999.0;
}

// Runs a calibration step whose failure must not cut the tick short: the reading is still shown
// and counted, and the failure reaches the error box once the tick has finished.
template <class Step> void runKeepingTheTick(std::exception_ptr& failure, Step&& step) {
    try {
        step();
    } catch (...) {
        failure = std::current_exception();
    }
}

} // namespace

void TForm1::Reading_TimerTimer(TObject* /*Sender*/) {
    if (AwaitingReply == 0) {
        sendNextQuery();
    } else {
        readQueryReply();
    }
}

void TForm1::sendNextQuery() {
    AwaitingReply = 1;
    if (StatusKnown == 0) {
        SendCommand(kStatusQuery);
    } else if (CalState == 1 || PanelState == 1) {
        (CalState == 1 ? CalState : PanelState) = 11;
        SendCommand(kGainQuery);
    } else if (CalState == 2 || PanelState == 2) {
        (CalState == 2 ? CalState : PanelState) = 22;
        SendCommand(kZeroOffsetQuery);
    } else if (CalState == 3) {
        CalState = 33;
        SendCommand(kOffsetQuery);
    } else {
        if (ZeroState == 1) {
            ZeroState = 2;
        }
        SendCommand(kPowerQuery);
        PowerPending = 1;
    }
}

void TForm1::readQueryReply() {
    AwaitingReply = 0;
    const bool replied = ReadReply();
    if (replied) {
        m_silentPowerReplies = 0;
    }

    if (StatusKnown == 0) {
        StatusKnown = 1;
        ParseStatusReply();
    } else if (CalState == 11 || PanelState == 11) {
        if (CalState == 11) {
            CalState = 2;
        }
        ParseCalaReply();
        if (PanelState == 11) {
            ShowCala();
            PanelState = 2;
        }
    } else if (CalState == 22 || PanelState == 22) {
        if (CalState == 22) {
            CalState = 3;
        }
        ParseCalbReply();
        if (PanelState == 22) {
            PanelState = 0;
            ShowCalb();
        }
    } else if (CalState == 33) {
        CalState = 4;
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
                declareMeterLost();
            }
            return;
        }
        ParsePowerReply();
    }
    if (!isValidReading(Power)) {
        declareMeterLost();
        return;
    }

    std::exception_ptr calibrationFailure;
    if (CalState == 4) {
        CalState = 0;
        runKeepingTheTick(calibrationFailure, [this] { SendNewCala(); });
        Button3->setEnabled(true);
    }
    const std::string reading =
        PowerInWatts == 1 ? cFormat(" P=%gW", Power) : cFormat(" P=%gmW", Power);
    if (ZeroState == 2) {
        runKeepingTheTick(calibrationFailure, [this] { SendNewCalb(); });
    }
    Edit3->setText(QString::fromStdString(reading));
    CountReading();
    if (calibrationFailure) {
        std::rethrow_exception(calibrationFailure);
    }
}

void TForm1::declareMeterLost() {
    m_silentPowerReplies = 0;
    Reading_Timer->setEnabled(false);
    Edit3->setText(QStringLiteral(" No Connection "));
    DisableRunMenu();
}

void TForm1::DisableRunMenu() {
    Start1->setEnabled(false);
    Pause1->setEnabled(false);
    Stop1->setEnabled(false);
}

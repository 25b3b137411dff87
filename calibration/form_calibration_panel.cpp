// SPDX-License-Identifier: MIT
// The calibration panel: its refresh of the meter's parameters, the commands sent as typed, and
// storing the calibration data in the meter.
#include "form1.h"

#include "latin1_text.h"
#include "meter_commands.h"

#include <chrono>

namespace {

// Lets a reply still on its way arrive and be taken before the store command goes out.
constexpr std::chrono::milliseconds kQuietBeforeSave{200};
// The meter answers the store command within this time.
constexpr std::chrono::milliseconds kSaveAnswerTime{500};

} // namespace

void TForm1::Calibration1Click(TObject* /*Sender*/) {
    Panel5->show();
    PanelState = PanelRefreshStage::AskGain;
}

void TForm1::Button1Click(TObject* /*Sender*/) {
    Panel5->hide();
}

void TForm1::ShowCala() {
    // The reply parser keeps Cala within [0, 10), where every value has a command text.
    if (const std::optional<std::string> command = gainCommand(Cala)) {
        Edit5->setText(QString::fromStdString(*command));
    }
}

void TForm1::ShowCalb() {
    // The reply parser keeps Calb within (-10, 10), where every value has a command text.
    if (const std::optional<std::string> command = zeroOffsetDisplayCommand(Calb)) {
        Edit9->setText(QString::fromStdString(*command));
    }
}

// Typed texts go out byte for byte as 8-bit text, whatever they hold.
void TForm1::Button6Click(TObject* /*Sender*/) {
    SendCommand(Edit5->text().toLatin1().toStdString());
}

void TForm1::Button7Click(TObject* /*Sender*/) {
    SendCommand(Edit9->text().toLatin1().toStdString());
}

void TForm1::Button4Click(TObject* /*Sender*/) {
    SendCommand(kTempZeroCommand);
}

void TForm1::Button5Click(TObject* /*Sender*/) {
    Dialogs& dialogs = application().dialogs();
    if (!dialogs.confirm(QStringLiteral("Warning"), QStringLiteral("Save calibration data?"))) {
        return;
    }
    // Whatever the meter still had to say is taken now, so the next read holds the store's answer.
    ReadReply();
    m_clock.sleep(kQuietBeforeSave);
    SendCommand(kSaveAllCommand);
    m_clock.sleep(kSaveAnswerTime);
    if (ReadReply()) {
        dialogs.showMessage(application().Title(), latin1Text(LastReply));
    } else {
        dialogs.showMessage(application().Title(),
                            QStringLiteral("No answer from the meter: the calibration data may not "
                                           "have been saved."));
    }
}

// SPDX-License-Identifier: MIT
// The calibration panel: its refresh of the meter's parameters, the commands sent as typed, and
// storing the calibration data in the meter.
#include "form1.h"

#include "latin1_text.h"
#include "meter_commands.h"

#include <utility>

void TForm1::Calibration1Click(TObject* /*Sender*/) {
    Panel5->show();
    Session.refreshPanel();
}

void TForm1::Button1Click(TObject* /*Sender*/) {
    Panel5->hide();
}

void TForm1::ShowCala(double cala) {
    // The reply parser keeps the gain within [0, 10), where every value has a command text.
    if (const std::optional<std::string> command = gainCommand(cala)) {
        Edit5->setText(QString::fromStdString(*command));
    }
}

void TForm1::ShowCalb(double calb) {
    // The reply parser keeps the zero offset within (-10, 10), where every value has a command
    // text.
    if (const std::optional<std::string> command = zeroOffsetDisplayCommand(calb)) {
        Edit9->setText(QString::fromStdString(*command));
    }
}

// Typed texts go out byte for byte as 8-bit text, whatever they hold.
void TForm1::Button6Click(TObject* /*Sender*/) {
    Session.sendCommand(Edit5->text().toLatin1().toStdString());
}

void TForm1::Button7Click(TObject* /*Sender*/) {
    Session.sendCommand(Edit9->text().toLatin1().toStdString());
}

void TForm1::Button4Click(TObject* /*Sender*/) {
    Session.sendCommand(kTempZeroCommand);
}

void TForm1::Button5Click(TObject* /*Sender*/) {
    if (application().dialogs().confirm(QStringLiteral("Warning"),
                                        QStringLiteral("Save calibration data?"))) {
        m_storeAsked = true;
        Session.storeParameters();
    }
}

void TForm1::parametersStored(const std::optional<std::string>& answer) {
    if (!std::exchange(m_storeAsked, false)) {
        return;
    }
    Dialogs& dialogs = application().dialogs();
    if (answer) {
        dialogs.showMessage(application().Title(), latin1Text(*answer));
    } else {
        dialogs.showMessage(application().Title(),
                            QStringLiteral("No answer from the meter: the calibration data may not "
                                           "have been saved."));
    }
}

// SPDX-License-Identifier: MIT
// The calibration panel: its refresh of the meter's parameters, the commands sent as typed, and
// storing the calibration data in the meter.
#include "form1.h"

#include "latin1_text.h"

#include <utility>

void TForm1::Calibration1Click(TObject* /*Sender*/) {
    Panel5->show();
    benchMeter(0).refreshPanel();
}

void TForm1::Button1Click(TObject* /*Sender*/) {
    Panel5->hide();
}

void TForm1::ShowCala(double cala) {
    // The reply parser keeps the gain within [0, 10), where every value has a command text.
    if (const std::optional<std::string> command = commandBytes(GainCommand{cala})) {
        Edit5->setText(QString::fromStdString(*command));
    }
}

void TForm1::ShowCalb(double calb) {
    // The reply parser keeps the zero offset within (-10, 10), where every value has a command
    // text.
    if (const std::optional<std::string> command = commandBytes(ZeroOffsetCommand{calb})) {
        Edit9->setText(QString::fromStdString(*command));
    }
}

// Typed texts go out byte for byte as 8-bit text, whatever they hold.
void TForm1::Button6Click(TObject* /*Sender*/) {
    benchMeter(0).send(typedCommand(Edit5->text().toLatin1().toStdString()));
}

void TForm1::Button7Click(TObject* /*Sender*/) {
    benchMeter(0).send(typedCommand(Edit9->text().toLatin1().toStdString()));
}

void TForm1::Button4Click(TObject* /*Sender*/) {
    benchMeter(0).send(TempZeroCommand{});
}

// The store is a stage of the cycle; its button is free again once the store has ended.
void TForm1::Button5Click(TObject* /*Sender*/) {
    if (application().dialogs().confirm(QStringLiteral("Warning"),
                                        QStringLiteral("Save calibration data?"))) {
        Button5->setEnabled(false);
        m_storeAsked = true;
        benchMeter(0).storeParameters();
    }
}

// The box opens once the tick that read the answer is over, so no tick waits on it.
void TForm1::parametersStored(const StoredEvent& stored) {
    if (!std::exchange(m_storeAsked, false)) {
        return;
    }
    const QString text = stored.answer
                             ? latin1Text(*stored.answer)
                             : QStringLiteral("No answer from the meter: the calibration data "
                                              "may not have been saved.");
    QMetaObject::invokeMethod(
        this, [this, text] { application().dialogs().showMessage(application().Title(), text); },
        Qt::QueuedConnection);
}

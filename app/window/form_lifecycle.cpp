// SPDX-License-Identifier: MIT
// The window's life: creation, the switch to the measurement layout, and closing.
#include "form1.h"

void TForm1::FormCreate(TObject* /*Sender*/) {
    ListSerialPorts();
}

void TForm1::ShowMeasurementView() {
    setCaption(QStringLiteral("Laser Power Measurement"));
    setBorderStyle(TFormBorderStyle::bsSizeable);
    setWidth(554);
    setHeight(458);
    // The designed size is the smallest that shows every control; the window grows from there,
    // to a maximised window, the chart taking the room.
    setMinSize(Width(), Height());
    Chart1->move(1, 1);
    Panel1->move(1, Panel1->y());
    Chart1->show();
    Panel1->show();
    Panel6->hide();
    restoreKeptWindows();
    tellAbandonedJournals();
}

void TForm1::FormCloseQuery(TObject* /*Sender*/, bool& CanClose) {
    if (unsavedPointCount() > 0) {
        CanClose = giveUpUnsavedPoints(QStringLiteral("Close anyway?"));
    }
}

void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
    // Closed without asking (the session ending, a signal), unsaved points stay in the journal
    // and its mark, to be told at the next start.
    putJournalAside();
    keepSettings();
    Recorder.releasePoints();
}

void TForm1::Exit1Click(TObject* /*Sender*/) {
    close();
}

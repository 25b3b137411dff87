// SPDX-License-Identifier: MIT
// The polling cycle: one tick sends a query, the next reads its reply.
#include "form1.h"

void TForm1::Reading_TimerTimer(TObject* /*Sender*/) {}

void TForm1::DisableRunMenu() {
    Start1->setEnabled(false);
    Pause1->setEnabled(false);
    Stop1->setEnabled(false);
}

// SPDX-License-Identifier: MIT
// TEMPORARY until the add-meter window lands.
#include "form1.h"

void TForm1::AddMeter1Click(TObject* /*Sender*/) {}
void TForm1::showAddMeterOpening() {}
void TForm1::showAddMeterOpened() {}
void TForm1::showAddMeterRefused(const QString& /*why*/) {}

// SPDX-License-Identifier: MIT
// Placeholder members of the export until its commands land.
#include "form1.h"

void TForm1::Data1Click(TObject*) {}
void TForm1::Curve1Click(TObject*) {}

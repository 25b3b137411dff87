// SPDX-License-Identifier: MIT
// Placeholder members of the calibration until its handlers land.
#include "form1.h"

void TForm1::Calibration1Click(TObject*) {}
void TForm1::Button1Click(TObject*) {}
void TForm1::Button2Click(TObject*) {}
void TForm1::Button3Click(TObject*) {}
void TForm1::Button4Click(TObject*) {}
void TForm1::Button5Click(TObject*) {}
void TForm1::Button6Click(TObject*) {}
void TForm1::Button7Click(TObject*) {}
void TForm1::ShowCala() {}
void TForm1::ShowCalb() {}
void TForm1::SendNewCala() {}
void TForm1::SendNewCalb() {}

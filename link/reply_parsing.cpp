// SPDX-License-Identifier: MIT
// The meter's replies read into the form's state.
#include "form1.h"

void TForm1::ParseStatusReply() {}
void TForm1::ParsePowerReply() {}
void TForm1::ParseCalaReply() {}
void TForm1::ParseCalbReply() {}
void TForm1::ParseOffsetReply() {}

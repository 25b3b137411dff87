// SPDX-License-Identifier: MIT
// Placeholder members of the acquisition until its handlers land.
#include "form1.h"

// Members with empty bodies, which leave the form as it is, and two getters that return empty
// spans, so a caller gets no values and no times, equal in number.
void TForm1::Edit2Change(TObject*) {}
void TForm1::Edit6Change(TObject*) {}
void TForm1::Edit7Change(TObject*) {}
void TForm1::ComboBox3Change(TObject*) {}
void TForm1::Start1Click(TObject*) {}
void TForm1::Pause1Click(TObject*) {}
void TForm1::Stop1Click(TObject*) {}
void TForm1::BackToStopped() {}
void TForm1::CountReading() {}
void TForm1::RecordPoint() {}
void TForm1::ShowMaxMinAver() {}
void TForm1::ShowRmsDev() {}
std::span<const double> TForm1::recordedSamples() const {
    return {};
}
std::span<const double> TForm1::recordedPointTimes() const {
    return {};
}

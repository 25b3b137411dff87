// SPDX-License-Identifier: MIT
// The colours that tell a bench's meters and their ratio apart: each meter's readout and trace in
// its own, the first as the window always drew its meter.
#pragma once

#include "colors.h"
#include "run_channels.h"

#include <array>
#include <vector>

inline const std::array<QColor, kMaxBenchMeters> kMeterColours = {
    vcl::clRed,  vcl::clBlue,   vcl::clGreen, vcl::clPurple,
    vcl::clTeal, vcl::clMaroon, vcl::clNavy,  vcl::clOlive,
};
inline const QColor kRatioColour = vcl::clBlack;

// The colour of a meter joining a bench whose meters have `taken`: the first of kMeterColours
// that none has. A meter keeps its colour while it stays, so a colour freed by a meter that left
// goes to the next to join, and no other meter changes colour.
QColor freeMeterColour(const std::vector<QColor>& taken);

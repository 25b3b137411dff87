// SPDX-License-Identifier: MIT
// The colours that tell a bench's meters and their ratio apart: each meter's readout and trace in
// its own, the first as the window always drew its meter.
#pragma once

#include "colors.h"
#include "run_channels.h"

#include <array>

inline const std::array<QColor, kMaxBenchMeters> kMeterColours = {
    vcl::clRed,  vcl::clBlue,   vcl::clGreen, vcl::clPurple,
    vcl::clTeal, vcl::clMaroon, vcl::clNavy,  vcl::clOlive,
};
inline const QColor kRatioColour = vcl::clBlack;

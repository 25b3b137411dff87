// SPDX-License-Identifier: MIT
// The colours that tell a bench's meters and their ratio apart, wherever they are shown: each
// meter's readout, trace and card in its own, the first as the window always drew its meter.
#pragma once

#include "run_channels.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MeterColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const MeterColour&) const = default;
};

inline constexpr std::array<MeterColour, kMaxBenchMeters> kMeterColours = {{
    {255, 0, 0},   // red
    {0, 0, 255},   // blue
    {0, 128, 0},   // green
    {128, 0, 128}, // purple
    {0, 128, 128}, // teal
    {128, 0, 0},   // maroon
    {0, 0, 128},   // navy
    {128, 128, 0}, // olive
}};
inline constexpr MeterColour kRatioColour{0, 0, 0};

// The colour of a meter joining a bench whose meters have `taken`: the first of kMeterColours
// that none has. A meter keeps its colour while it stays, so a colour freed by a meter that left
// goes to the next to join, and no other meter changes colour.
MeterColour freeMeterColour(const std::vector<MeterColour>& taken);

// "#0000ff", as a web page writes it.
std::string cssColour(const MeterColour& colour);

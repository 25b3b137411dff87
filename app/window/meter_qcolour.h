// SPDX-License-Identifier: MIT
// The bench's colours as the window's widgets take them.
#pragma once

#include "bench_colours.h"

#include <QColor>

inline QColor qColour(const MeterColour& colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

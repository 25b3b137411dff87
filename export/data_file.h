// SPDX-License-Identifier: MIT
// The data file of a run: one "x    y " line with CR LF per recorded point, no header.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

// With an interval the lines read "%d    %lf " (x = interval × index, seconds); with interval
// 0 they read "%.2f    %g " (x = the point's own time in seconds from pointTimesSec, which then
// holds one time per sample). Always with a decimal point; no points give an empty file.
// Throws EFCreateError "Cannot create file <path>" when the file cannot be created or emptied,
// EWriteError when the lines cannot all be written, and std::invalid_argument when interval 0
// comes with fewer times than samples.
void writeDataFile(const QString& path, std::span<const double> samples,
                   std::span<const double> pointTimesSec, std::uint16_t intervalSec);

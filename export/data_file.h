// SPDX-License-Identifier: MIT
// The data file of a run: one "x    y " line with CR LF per recorded point, no header.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

// x is each point's time in seconds from pointTimesSec (one per sample): with an interval the
// lines read "%d    %lf " (whole seconds), with interval 0 "%.2f    %g ". Always with a decimal
// point; no points give an empty file. Throws EFCreateError "Cannot create file <path>" when the
// file cannot be created or emptied, EWriteError when the lines cannot all be written, and
// std::invalid_argument when there are fewer times than samples.
void writeDataFile(const QString& path, std::span<const double> samples,
                   std::span<const double> pointTimesSec, std::uint16_t intervalSec);

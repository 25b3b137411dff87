// SPDX-License-Identifier: MIT
// The data file of a run: one "x    y " line with CR LF per recorded point, no header.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

// Room one line ever needs: the widest double in fixed notation has 309 digits.
constexpr std::size_t kDataLineMaxLength = 1024;

// Writes the line of one point at `out`, which has room for kDataLineMaxLength characters, and
// gives the end of what it wrote. The line reads as in the data file below.
char* formatDataLine(char* out, double sample, double timeSec, std::uint16_t intervalSec);

// x is each point's time in seconds from pointTimesSec (one per sample): with an interval the
// lines read "%d    %lf " (whole seconds), with interval 0 "%.2f    %g ". Always with a decimal
// point; no points give an empty file. Throws EFCreateError "Cannot create file <path>" when the
// file cannot be created or emptied, EWriteError when the lines cannot all be written, and
// std::invalid_argument when there are fewer times than samples.
void writeDataFile(const QString& path, std::span<const double> samples,
                   std::span<const double> pointTimesSec, std::uint16_t intervalSec);

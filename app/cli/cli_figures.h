// SPDX-License-Identifier: MIT
// How the command line says a run's figures as people read them: the statistics window's texts.
#pragma once

#include "power_unit.h"
#include "run_figures.h"

#include <optional>
#include <string>

// "12.3457 mW", "0.06547 mW" (an Allan deviation; a ratio's "0.235 pp"), "0.1234 %", "1.234 %/h",
// "60 s", "512" or "n/a", powers without a unit when it is not known.
std::string figureForPeople(const RunFigure& figure, std::optional<PowerUnit> unit);

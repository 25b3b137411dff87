// SPDX-License-Identifier: MIT
// A run's analysis as the lines analyse prints: for people, as CSV, or as JSON lines.
#pragma once

#include "cli_options.h"
#include "cli_run_analysis.h"

#include <string>
#include <vector>

// text: "key: value" lines with readable figures, then the Allan deviation's table.
// csv: "# key: value" lines with every digit, then "tau_s,adev,adev_pct,pairs" and its rows.
// jsonl: one object with the figures, then one object for each averaging time.
std::vector<std::string> analysisLines(const RunAnalysis& analysis, OutputFormat format);

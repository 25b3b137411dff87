// SPDX-License-Identifier: MIT
// A run's analysis as the lines analyse prints: for people, as CSV, or as JSON lines.
#pragma once

#include "cli_options.h"
#include "cli_run_analysis.h"

#include <string>
#include <vector>

// For each channel:
// text: "key: value" lines with readable figures, then the Allan deviation's table.
// csv: "# key: value" lines with every digit, then "tau_s,adev,adev_pct,pairs" and its rows.
// jsonl: one object with the figures, then one object for each averaging time.
// A run of several channels heads each channel's lines with its column, "column: power_COM1_mW"
// (in csv "# column: ...", in jsonl a "column" member first in each object), and parts them with
// an empty line in text.
std::vector<std::string> analysisLines(const std::vector<RunAnalysis>& channels,
                                       OutputFormat format);

// SPDX-License-Identifier: MIT
// The subcommands, each run under the core application until done; each returns its exit code
// or throws CliExit.
#pragma once

#include "cli_options.h"

int runRead(const CliOptions& options);
int runInfo(const CliOptions& options);
int runWatch(const CliOptions& options);
int runServe(const CliOptions& options);
int runRecord(const CliOptions& options);
int runZero(const CliOptions& options);
int runGain(const CliOptions& options);
int runAnalyse(const CliOptions& options);

// How long read, info, zero and gain wait for the meter's answer.
inline constexpr int kAnswerTimeMs = 5000;

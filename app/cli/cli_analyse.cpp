// SPDX-License-Identifier: MIT
// analyse: a saved run's figures and Allan deviation, read from its file; no meter is used.
#include "cli_analysis_lines.h"
#include "cli_commands.h"
#include "cli_output.h"
#include "run_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int runAnalyse(const CliOptions& options) {
    const std::string& file = options.file.value_or(std::string());
    SavedRun run;
    try {
        run =
            readSavedRun(QString::fromStdString(file), RunRecorder::kMaxRunPoints, kMaxRunChannels);
    } catch (const SavedRunError& error) {
        // The reader names the file and the line; the usage would only hide them.
        std::fprintf(stderr, "laserpower analyse: %s\n", error.what());
        return kExitUsage;
    }
    if (run.tornLastLineDropped) {
        std::fprintf(stderr,
                     "laserpower analyse: %s: its last line was cut short, as when a crash ends "
                     "a run; it is left out.\n",
                     file.c_str());
    }
    LineOutput out(STDOUT_FILENO);
    for (const std::string& line : analysisLines(analyseRun(run, file), options.format)) {
        if (!out.write(line)) {
            break;
        }
    }
    if (out.failed() && out.error() != EPIPE) {
        std::fprintf(stderr, "laserpower analyse: standard output failed: %s\n",
                     std::strerror(out.error()));
        return kExitNotDone;
    }
    return kExitDone;
}

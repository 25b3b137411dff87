// SPDX-License-Identifier: MIT
// Dispatching a subcommand under a core application: no display is needed.
#include "cli_main.h"

#include "cli_commands.h"
#include "cli_output.h"
#include "cli_port.h"
#include "exceptions.h"
#include "termination_signals.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

int runCommand(const CliOptions& options) {
    switch (options.command) {
    case CliCommand::Ports:
        return listPorts();
    case CliCommand::Read:
        return runRead(options);
    case CliCommand::Info:
        return runInfo(options);
    case CliCommand::Record:
        return runRecord(options);
    case CliCommand::Watch:
        return runWatch(options);
    case CliCommand::Zero:
        return runZero(options);
    case CliCommand::Gain:
        return runGain(options);
    case CliCommand::Serve:
        return runServe(options);
    case CliCommand::Analyse:
        return runAnalyse(options);
    }
    return kExitUsage;
}

} // namespace

std::optional<int> runSubcommand(int argc, char** argv) {
    // No first word, or an option for Qt such as "-platform offscreen": the window's.
    if (argc < 2 || argv[1][0] == '-') {
        return std::nullopt;
    }
    const std::optional<CliCommand> command = subcommandNamed(argv[1]);
    if (!command) {
        std::fprintf(stderr, "laserpower: \"%s\" is no subcommand; they are %s.\n%s", argv[1],
                     subcommandNames().c_str(), cliSynopsis().c_str());
        return kExitUsage;
    }
    QStringList arguments;
    for (int i = 2; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    CliOptions options;
    try {
        options = parseCliOptions(*command, arguments);
    } catch (const CliExit& exit) {
        std::fprintf(stderr, "laserpower %s: %s\n%s", argv[1], exit.what(), cliSynopsis().c_str());
        return exit.code();
    }
    if (options.helpRequested) {
        std::fputs(subcommandHelp(*command).c_str(), stdout);
        return kExitDone;
    }
    // The port-choosing arguments are ours; Qt sees the program's name alone.
    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
    ignoreBrokenPipes();
    // The event loop ends on a signal, so a run is finished and the port released as at its end.
    quitOnTerminationSignals();
    try {
        return runCommand(options);
    } catch (const CliExit& exit) {
        std::fprintf(stderr, "laserpower %s: %s\n", argv[1], exit.what());
        if (exit.code() == kExitUsage) {
            std::fputs(cliSynopsis().c_str(), stderr);
        }
        return exit.code();
    } catch (const Exception& error) {
        std::fprintf(stderr, "laserpower %s: %s\n", argv[1], error.what());
        return kExitNotDone;
    }
}

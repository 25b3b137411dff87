// SPDX-License-Identifier: MIT
// The subcommands as described once: their names, their options with what each means, and the
// help texts made from that description, which parses their arguments too.
#pragma once

#include <QCommandLineParser>
#include <optional>
#include <string>
#include <string_view>

enum class CliCommand { Ports, Read, Info, Record, Watch, Zero, Gain, Analyse, Serve };

// The subcommand named by the program's first argument, or nothing.
std::optional<CliCommand> subcommandNamed(std::string_view name);
std::string_view subcommandName(CliCommand command);
// "ports, read, info, ...", for a first word that names none of them.
std::string subcommandNames();

// Gives `parser` the subcommand's options and argument, the -h/--help option among them.
void describeSubcommand(QCommandLineParser& parser, CliCommand command);
// The one argument the subcommand takes besides its options ("FILE"), or nothing.
std::optional<std::string_view> subcommandArgument(CliCommand command);

// Whether the subcommand takes `option` ("port") more than once.
bool optionRepeatable(CliCommand command, std::string_view option);

// The synopsis of every subcommand, for usage errors.
std::string cliSynopsis();
// The subcommand's own --help: its synopsis, what it does, its options and the exit codes.
std::string subcommandHelp(CliCommand command);
// A line for each subcommand with what it does, for the program's --help.
std::string subcommandSummaries();
// What each exit code means.
std::string exitCodesHelp();

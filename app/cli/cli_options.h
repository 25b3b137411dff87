// SPDX-License-Identifier: MIT
// A subcommand's options as parsed and checked, and the exit codes every subcommand ends with.
#pragma once

#include "cli_subcommands.h"
#include "power_ratio.h"
#include "web_address.h"

#include <QStringList>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum class OutputFormat { Text, Csv, Jsonl, Influx };

// 0 done; 1 the meter did not answer; 2 a usage error; 3 the port cannot be opened; 4 the work
// could not be done (a calibration refused, the output file not written); 130 ended by a signal
// before read, info, zero or gain were done.
enum CliExitCode : int {
    kExitDone = 0,
    kExitNoAnswer = 1,
    kExitUsage = 2,
    kExitPortRefused = 3,
    kExitNotDone = 4,
    kExitInterrupted = 130,
};

// Ends a subcommand with its exit code and what it says on standard error (the usage text is
// added for kExitUsage).
class CliExit : public std::runtime_error {
public:
    CliExit(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

struct CliOptions {
    CliCommand command = CliCommand::Ports;
    bool helpRequested = false;
    std::optional<std::string> port;
    // read, watch and serve: every --port given, COM<n> as the program names it ("COM3")
    std::vector<std::string> ports;
    // read, watch: one of those ports' power over another's
    std::optional<RatioChoice> ratio;
    int count = 1;
    OutputFormat format = OutputFormat::Text;
    // record
    std::uint16_t intervalSec = 0;
    std::int32_t totalPoints = 0;
    std::optional<std::string> output;
    bool force = false;
    // watch: the last reading every so many seconds instead of each reading
    std::optional<double> everySec;
    // gain: the reference power, in the meter's unit
    double referencePower = 0.0;
    // serve: where the web page is served, and the file of the token it asks for
    std::optional<WebAddress> http;
    std::optional<std::string> httpTokenFile;
    // analyse: the saved run
    std::optional<std::string> file;
};

// Throws CliExit with kExitUsage and the reason.
[[noreturn]] void usageError(const std::string& message);

// A whole number written out in full ("12", "-3"); nothing for anything else.
std::optional<std::int64_t> wholeNumber(std::string_view text);

// Seconds from "90s", "15m", "8h", "2d" or plain seconds ("90"); nothing for anything else or a
// negative or overlong time.
std::optional<std::int64_t> durationSeconds(std::string_view text);

// The arguments after the subcommand's name, as its description reads them; --port COM1 and
// --port=COM1 alike. Throws CliExit with kExitUsage and the reason.
CliOptions parseCliOptions(CliCommand command, const QStringList& arguments);

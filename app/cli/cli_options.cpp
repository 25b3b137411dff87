// SPDX-License-Identifier: MIT
// The subcommands' options and help texts.
#include "cli_options.h"

#include "run_settings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, CliCommand>, 7> kCommands{{
    {"ports", CliCommand::Ports},
    {"read", CliCommand::Read},
    {"info", CliCommand::Info},
    {"record", CliCommand::Record},
    {"watch", CliCommand::Watch},
    {"zero", CliCommand::Zero},
    {"gain", CliCommand::Gain},
}};

// The longest run the window lets an operator set: 10000 in its largest unit, hours.
constexpr std::int64_t kMaxRunSeconds = std::int64_t{kMaxTimeValue} * 3600;
constexpr int kMaxReadCount = 1'000'000;

[[noreturn]] void usageError(const std::string& message) {
    throw CliExit(kExitUsage, message);
}

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> decimalNumber(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

OutputFormat formatNamed(const std::string& name, bool influxAllowed) {
    if (name == "text") {
        return OutputFormat::Text;
    }
    if (name == "csv") {
        return OutputFormat::Csv;
    }
    if (name == "jsonl") {
        return OutputFormat::Jsonl;
    }
    if (name == "influx" && influxAllowed) {
        return OutputFormat::Influx;
    }
    usageError("--format takes " +
               std::string(influxAllowed ? "text, csv, jsonl or influx" : "text, csv or jsonl") +
               ", not \"" + name + "\"");
}

bool takesOption(CliCommand command, std::string_view option) {
    if (option == "--port") {
        return command != CliCommand::Ports;
    }
    if (option == "--count") {
        return command == CliCommand::Read;
    }
    if (option == "--format") {
        return command == CliCommand::Read || command == CliCommand::Watch;
    }
    if (option == "--interval" || option == "--time" || option == "--points" ||
        option == "--output") {
        return command == CliCommand::Record;
    }
    if (option == "--every") {
        return command == CliCommand::Watch;
    }
    if (option == "--reference") {
        return command == CliCommand::Gain;
    }
    return false;
}

} // namespace

std::optional<CliCommand> subcommandNamed(std::string_view name) {
    for (const auto& [commandName, command] : kCommands) {
        if (commandName == name) {
            return command;
        }
    }
    return std::nullopt;
}

std::string_view subcommandName(CliCommand command) {
    for (const auto& [commandName, each] : kCommands) {
        if (each == command) {
            return commandName;
        }
    }
    return {};
}

std::optional<std::int64_t> durationSeconds(std::string_view text) {
    std::int64_t factor = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 's':
            text.remove_suffix(1);
            break;
        case 'm':
            factor = 60;
            text.remove_suffix(1);
            break;
        case 'h':
            factor = 3600;
            text.remove_suffix(1);
            break;
        case 'd':
            factor = 86400;
            text.remove_suffix(1);
            break;
        default:
            break;
        }
    }
    const std::optional<std::int64_t> amount = wholeNumber(text);
    if (!amount || *amount < 0 || *amount > kMaxRunSeconds / factor) {
        return std::nullopt;
    }
    return *amount * factor;
}

CliOptions parseCliOptions(CliCommand command, const std::vector<std::string>& arguments) {
    CliOptions options;
    options.command = command;
    std::optional<std::int64_t> interval;
    std::optional<std::int64_t> seconds;
    std::optional<std::int64_t> points;
    bool referenceGiven = false;
    const std::string name(subcommandName(command));
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            options.helpRequested = true;
            return options;
        }
        if (option == "--force" && command == CliCommand::Record) {
            options.force = true;
            continue;
        }
        if (!takesOption(command, option)) {
            usageError(
                name + " takes no " +
                (option.starts_with("-") ? "option " + option : "argument \"" + option + "\""));
        }
        if (i + 1 >= arguments.size()) {
            usageError(option + " needs a value");
        }
        const std::string& value = arguments[++i];
        if (option == "--port") {
            options.port = value;
        } else if (option == "--count") {
            const std::optional<std::int64_t> count = wholeNumber(value);
            if (!count || *count < 1 || *count > kMaxReadCount) {
                usageError("--count takes a number of readings from 1 to 1000000, not \"" + value +
                           "\"");
            }
            options.count = static_cast<int>(*count);
        } else if (option == "--format") {
            options.format = formatNamed(value, command == CliCommand::Watch);
        } else if (option == "--interval") {
            interval = wholeNumber(value);
            if (!interval || !intervalFromEntry(*interval)) {
                usageError("--interval takes whole seconds from 0 to 65535, not \"" + value + "\"");
            }
        } else if (option == "--time") {
            seconds = durationSeconds(value);
            if (!seconds || *seconds <= 0) {
                usageError("--time takes a duration such as 90s, 15m, 8h, 2d or plain seconds, "
                           "up to 10000 hours, not \"" +
                           value + "\"");
            }
        } else if (option == "--points") {
            points = wholeNumber(value);
            if (!points || *points < 1) {
                usageError("--points takes a number of points of 1 or more, not \"" + value + "\"");
            }
        } else if (option == "--output") {
            options.output = value;
        } else if (option == "--every") {
            const std::optional<double> every = decimalNumber(value);
            if (!every || *every < 0.2 || *every > 86400.0) {
                usageError("--every takes seconds from 0.2 to 86400, not \"" + value + "\"");
            }
            options.everySec = every;
        } else if (option == "--reference") {
            const std::optional<double> reference = decimalNumber(value);
            if (!reference || *reference <= 0.0) {
                usageError("--reference takes a power above 0 in the meter's unit, not \"" + value +
                           "\"");
            }
            options.referencePower = *reference;
            referenceGiven = true;
        }
    }
    if (command == CliCommand::Gain && !referenceGiven) {
        usageError("gain needs --reference POWER");
    }
    if (command == CliCommand::Record) {
        if (!interval) {
            usageError("record needs --interval SECONDS");
        }
        if (seconds.has_value() == points.has_value()) {
            usageError("record needs either --time DURATION or --points N");
        }
        options.intervalSec = static_cast<std::uint16_t>(*interval);
        // The run's bounds are the window's: its points from its time as the window works them
        // out, or its points as typed.
        const std::optional<std::int32_t> total =
            seconds
                ? totalPointsFromSeconds(static_cast<std::int32_t>(*seconds), options.intervalSec)
                : totalPointsFromEntry(*points, options.intervalSec);
        if (!total || *total < 1) {
            usageError("a run of that length at that interval is out of bounds (at most " +
                       std::to_string(kMaxPoints) +
                       " points, interval × points within 2147483647 s, at least one point)");
        }
        options.totalPoints = *total;
    }
    return options;
}

std::string cliSynopsis() {
    return "Usage: laserpower                      (the window)\n"
           "       laserpower ports\n"
           "       laserpower read   [--port PORT] [--count N] [--format text|csv|jsonl]\n"
           "       laserpower info   [--port PORT]\n"
           "       laserpower record [--port PORT] --interval SECONDS (--time DURATION | "
           "--points N)\n"
           "                         [--output FILE [--force]]\n"
           "       laserpower watch  [--port PORT] [--every SECONDS] "
           "[--format text|csv|jsonl|influx]\n"
           "       laserpower zero   [--port PORT]\n"
           "       laserpower gain   [--port PORT] --reference POWER\n"
           "       laserpower SUBCOMMAND --help\n";
}

namespace {

constexpr std::string_view kPortHelp =
    "  --port PORT    COM<n> as the window numbers the ports (LASERPOWER_PORTS_DIR honoured), or\n"
    "                 the path of a serial device (/dev/ttyUSB0, /dev/serial/by-id/...); without\n"
    "                 it, the one free port when there is exactly one\n";

constexpr std::string_view kExitHelp =
    "Exit codes: 0 done; 1 the meter did not answer; 2 usage error; 3 the port cannot be opened;\n"
    "4 the work could not be done (calibration refused, output file not written).\n";

} // namespace

std::string subcommandHelp(CliCommand command) {
    std::string text;
    switch (command) {
    case CliCommand::Ports:
        text = "Usage: laserpower ports\n"
               "Lists the serial ports a line each: its COM number, its device, its stable\n"
               "/dev/serial/by-id name (- when there is none), and whether it is free, busy (by\n"
               "whom, where known) or not permitted (with the fix).\n";
        break;
    case CliCommand::Read:
        text = "Usage: laserpower read [--port PORT] [--count N] [--format text|csv|jsonl]\n"
               "Prints N readings (default 1) as they arrive, in the meter's unit: text\n"
               "\"12.345 mW\"; csv \"time,elapsed_s,power_<unit>\" rows under that header;\n"
               "jsonl one JSON object a line. Gives up after 5 s without an answer.\n\n";
        text += kPortHelp;
        text += "  --count N      readings to print, 1 to 1000000\n"
                "  --format F     text (default), csv or jsonl\n";
        break;
    case CliCommand::Info:
        text = "Usage: laserpower info [--port PORT]\n"
               "Prints the meter's unit, its gain and its zero offset (with their command texts,\n"
               "as the calibration panel shows them) and its offset. Only queries go to the\n"
               "meter. Gives up after 5 s without an answer.\n\n";
        text += kPortHelp;
        break;
    case CliCommand::Record:
        text = "Usage: laserpower record [--port PORT] --interval SECONDS (--time DURATION | "
               "--points N)\n"
               "                         [--output FILE [--force]]\n"
               "Records a run by the window's rules: a point every SECONDS in true seconds (0:\n"
               "every reading), none made up across an outage, the run ending on time. The run\n"
               "starts with the meter's first reading and is journaled like the window's runs.\n"
               "Without --output the points go to standard output as CSV as they are recorded.\n"
               "At the end the run's statistics go to standard error. SIGINT, SIGTERM and SIGHUP\n"
               "end the run early with everything recorded written.\n\n";
        text += kPortHelp;
        text += "  --interval S   whole seconds between points, 0 to 65535\n"
                "  --time D       the run's length: 90s, 15m, 8h, 2d or plain seconds\n"
                "  --points N     the run's points\n"
                "  --output FILE  FILE.txt: the window's Save Data format, written at the end;\n"
                "                 any other name: CSV, a row written as each point is recorded.\n"
                "                 An existing FILE is never replaced unless --force is given:\n"
                "                 the run is refused before it starts (exit 4). When the file\n"
                "                 cannot be written the points stay in the run's journal.\n"
                "  --force        replace an existing FILE\n";
        break;
    case CliCommand::Watch:
        text = "Usage: laserpower watch [--port PORT] [--every SECONDS] "
               "[--format text|csv|jsonl|influx]\n"
               "Prints a line per reading until stopped (SIGINT, SIGTERM, SIGHUP, or the reader\n"
               "of a pipe gone), each line flushed as written:\n"
               "  text    2026-12-15T16:54:03.412+01:00 12.345 mW\n"
               "  csv     time,elapsed_s,power_mW rows under that header\n"
               "  jsonl   {\"time\":\"...\",\"elapsed_s\":1.2,\"power\":12.345,\"unit\":\"mW\"}\n"
               "  influx  laserpower,port=COM1,unit=mW power=12.345 <nanoseconds>\n"
               "The meter lost and found again is told on standard error, a line each.\n\n";
        text += kPortHelp;
        text += "  --every S      the last reading every S seconds (0.2 to 86400) instead\n"
                "  --format F     text (default), csv, jsonl or influx\n";
        break;
    case CliCommand::Zero:
        text = "Usage: laserpower zero [--port PORT]\n"
               "The window's Pzero: clears the meter's offsets, takes the next reading as the\n"
               "zero and sends it back, sign reversed, as the zero offset. Cover the sensor\n"
               "first. Gives up after 5 s without an answer.\n\n";
        text += kPortHelp;
        break;
    case CliCommand::Gain:
        text = "Usage: laserpower gain [--port PORT] --reference POWER\n"
               "The window's PCal: reads the meter's parameters and the next reading, and sends\n"
               "the gain that makes that reading equal POWER. Gives up after 5 s without an\n"
               "answer.\n\n";
        text += kPortHelp;
        text += "  --reference P  the true power on the sensor, in the meter's unit, above 0\n";
        break;
    }
    return text + "\n" + std::string(kExitHelp);
}

// SPDX-License-Identifier: MIT
// The command line of laserpower-meter-sim.
#include "sim_arguments.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Hang-up is left out: stopping the simulator is the hang-up a person at the keyboard can do.
constexpr std::array<std::pair<std::string_view, SimFault>, 7> kFaultNames{{
    {"none", SimFault::None},
    {"silent", SimFault::Silent},
    {"garbage", SimFault::Garbage},
    {"late", SimFault::Late},
    {"overlong", SimFault::OverLong},
    {"nul", SimFault::NulBytes},
    {"out-of-window", SimFault::OutOfWindow},
}};

// Searches kFaultNames from the front for an exact, case-sensitive match. A name absent from that
// table throws, so "hang-up" is refused like any misspelling.
SimFault faultNamed(std::string_view name) {
    for (const auto& [faultName, fault] : kFaultNames) {
        if (faultName == name) {
            return fault;
        }
    }
    throw SimArgumentError("unknown fault \"" + std::string(name) + "\"");
}

// Case matters: "mw" and "w" are refused as any other text is.
SimUnit unitNamed(std::string_view name) {
    if (name == "mW") {
        return SimUnit::Milliwatt;
    }
    if (name == "W") {
        return SimUnit::Watt;
    }
    throw SimArgumentError("--unit takes mW or W, not \"" + std::string(name) + "\"");
}

// The whole text must be one number; the option's name serves only the error message.
double nonNegativeNumber(std::string_view option, std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12.5mW" parses as 12.5 with end at
    // the "m", and only the comparison of end refuses it. It also accepts "inf" and "nan", which
    // isfinite turns away. Empty text and values beyond a double's range come back as an error.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0.0) {
        throw SimArgumentError(std::string(option) +
                               " takes a number of 0 or more, such as 12.5, not \"" +
                               std::string(text) + "\"");
    }
    return value;
}

int comNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text such as "3x" leaves end short of the text's end, and a number too large for an int sets
    // error. There is no upper limit besides int's own.
    if (error != std::errc{} || end != text.data() + text.size() || value < 1) {
        throw SimArgumentError("--com takes a port number of 1 or more, not \"" +
                               std::string(text) + "\"");
    }
    return value;
}

} // namespace

// Reads the arguments as pairs of option and value, in any order; an option given twice keeps its
// last value. Power and noise are held back until the loop ends, because --unit, which picks their
// defaults, may follow them.
SimArguments parseSimArguments(const std::vector<std::string>& arguments) {
    SimArguments parsed;
    SimUnit unit = SimUnit::Milliwatt;
    std::optional<double> power;
    std::optional<double> noise;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        // Tested before a value is demanded, so help works as the last or only argument, and
        // returning here skips the check for --ports-dir. An error in an earlier argument still
        // throws first.
        if (option == "--help" || option == "-h") {
            parsed.helpRequested = true;
            return parsed;
        }
        // Every option from here on takes a value, so the last argument can't be an option by
        // itself. This also keeps the read of the next argument within the vector.
        if (i + 1 == arguments.size()) {
            throw SimArgumentError(option.starts_with("--")
                                       ? std::string(option) + " needs a value"
                                       : "unexpected argument \"" + std::string(option) + "\"");
        }
        // Steps onto the value, and the loop's own increment then moves on to the next option. The
        // value is taken whatever it looks like: "--com --help" fails as a bad port number and
        // shows no help.
        const std::string_view value = arguments[++i];
        if (option == "--ports-dir") {
            parsed.portsDir = value;
        } else if (option == "--com") {
            parsed.comNumber = comNumber(value);
        } else if (option == "--unit") {
            unit = unitNamed(value);
        } else if (option == "--power") {
            power = nonNegativeNumber(option, value);
        } else if (option == "--noise") {
            noise = nonNegativeNumber(option, value);
        } else if (option == "--fault") {
            parsed.fault = faultNamed(value);
        } else {
            throw SimArgumentError("unknown option \"" + std::string(option) + "\"");
        }
    }
    // Catches an empty value given to --ports-dir as well as a missing option.
    if (parsed.portsDir.empty()) {
        throw SimArgumentError("--ports-dir is required");
    }
    // Replaces all the options at once, so it has to come before power and noise are put in. With
    // "--unit W --power 0.5", laserPower goes from 0.2 to 0.5 while noise stays at the converted
    // 0.0003. A given number is already in the chosen unit and isn't converted, and a given 0
    // counts as given.
    parsed.options = SimOptions::forUnit(unit);
    parsed.options.laserPower = power.value_or(parsed.options.laserPower);
    parsed.options.noise = noise.value_or(parsed.options.noise);
    return parsed;
}

// The fault names come from the table the parser searches, so the help lists exactly the names
// that --fault accepts.
std::string simUsage(std::string_view programName) {
    std::string faults;
    for (const auto& [faultName, fault] : kFaultNames) {
        faults += faults.empty() ? "" : ", ";
        faults += faultName;
    }
    return "Usage: " + std::string(programName) +
           " --ports-dir DIR [--com N] [--unit mW|W] [--power X] [--noise X] [--fault NAME]\n"
           "Simulates a laser power meter on a pseudo-terminal linked as DIR/COM<N>, until\n"
           "interrupted. Point LASERPOWER_PORTS_DIR at DIR to use it from laserpower.\n"
           "  --ports-dir DIR  folder for the port link (created if needed)\n"
           "  --com N          port number, 1 or more (default 1)\n"
           "  --unit mW|W      unit the meter reads in (default mW)\n"
           "  --power X        laser power on the sensor, in that unit (default 200 mW, 0.2 W)\n"
           "  --noise X        standard deviation of each reading, in that unit (default 0.3 mW)\n"
           "  --fault NAME     one of: " +
           faults + "\n";
}

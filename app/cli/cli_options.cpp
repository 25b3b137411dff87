// SPDX-License-Identifier: MIT
// Reading a subcommand's arguments by its description, and checking their values.
#include "cli_options.h"

#include "cli_port.h"
#include "cli_ratio_choice.h"
#include "file_name.h"
#include "run_channels.h"
#include "run_settings.h"
#include "web_access.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The longest run the window lets an operator set: 10000 in its largest unit, hours.
constexpr std::int64_t kMaxRunSeconds = std::int64_t{kMaxTimeValue} * 3600;
// The usage message for --count spells this limit out as 1000000, so the two must change together.
constexpr int kMaxReadCount = 1'000'000;

// Takes the text only if all of it is one finite number: "1.5" passes, while "1.5x" and "1,5" stop
// short of the end and give nothing. std::from_chars also reads "inf" and "nan", hence the
// isfinite test; a NaN would slip through the range checks of --every and --reference, since every
// comparison with it is false.
std::optional<double> decimalNumber(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Names are matched exactly, in lower case. "influx" is taken only where the caller allows it, and
// the message lists the same choices. There is no return after usageError because it throws.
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

// The run's interval and its points, from its time as the window works them out or as typed.
void readRunBounds(const std::optional<std::string>& intervalText,
                   const std::optional<std::string>& timeText,
                   const std::optional<std::string>& pointsText, CliOptions& options) {
    if (!intervalText) {
        usageError("record needs --interval SECONDS");
    }
    const std::optional<std::int64_t> interval = wholeNumber(*intervalText);
    // Two steps: the text must be a whole number, and intervalFromEntry must accept it. The
    // narrowing to 16 bits further down relies on this check.
    if (!interval || !intervalFromEntry(*interval)) {
        usageError("--interval takes whole seconds from 0 to 65535, not \"" + *intervalText + "\"");
    }
    // Equal means both or neither was given, and either case is refused; from here on exactly one
    // of the two is set.
    if (timeText.has_value() == pointsText.has_value()) {
        usageError("record needs either --time DURATION or --points N");
    }
    options.intervalSec = static_cast<std::uint16_t>(*interval);
    std::optional<std::int32_t> total;
    if (timeText) {
        const std::optional<std::int64_t> seconds = durationSeconds(*timeText);
        // durationSeconds lets zero through, so "0s" is refused here.
        if (!seconds || *seconds <= 0) {
            usageError("--time takes a duration such as 90s, 15m, 8h, 2d or plain seconds, up "
                       "to 10000 hours, not \"" +
                       *timeText + "\"");
        }
        // The cast to 32 bits loses nothing: durationSeconds gives at most 10000 hours, which is
        // 36000000 s.
        total = totalPointsFromSeconds(static_cast<std::int32_t>(*seconds), options.intervalSec);
    } else {
        const std::optional<std::int64_t> points = wholeNumber(*pointsText);
        if (!points || *points < 1) {
            usageError("--points takes a number of points of 1 or more, not \"" + *pointsText +
                       "\"");
        }
        total = totalPointsFromEntry(*points, options.intervalSec);
    }
    // Catches both ways a run can be impossible: no total could be worked out, or the total is
    // below one point.
    if (!total || *total < 1) {
        usageError("a run of that length at that interval is out of bounds (at most " +
                   std::to_string(kMaxPoints) +
                   " points, interval × points within 2147483647 s, at least one point)");
    }
    options.totalPoints = *total;
}

// A port named twice would be opened twice: the second time through the first.
void checkEachPortOnce(const std::string& subcommand, const std::vector<std::string>& ports) {
    for (auto port = ports.begin(); port != ports.end(); ++port) {
        // Only the names before this one are searched, so find returns port itself when there is
        // no earlier match. With COM1, COM2, COM1 the third entry finds the first and is refused.
        if (std::find(ports.begin(), port, *port) != port) {
            usageError(subcommand + " takes each port once, not " + *port + " twice");
        }
    }
}

// The unknown option as it was typed, without a value given with "=": "-x", "--bogus".
std::string typedOption(const QStringList& arguments, const QString& name) {
    // The parser gives the unknown name without dashes, so each argument is cut at its first "="
    // and compared with both spellings: for the name "bogus", "--bogus=3" is cut to "--bogus" and
    // returned. The search stops at "--", after which words are no longer options. If nothing
    // matches, the name is shown with two dashes.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) {
            break;
        }
        const QString option = argument.section(QLatin1Char('='), 0, 0);
        if (option == QLatin1Char('-') + name || option == QLatin1String("--") + name) {
            return option.toStdString();
        }
    }
    return "--" + name.toStdString();
}

} // namespace

// Always throws, so callers use the value they have just checked without an else branch.
// runSubcommand prints the message with the synopsis and returns kExitUsage.
void usageError(const std::string& message) {
    throw CliExit(kExitUsage, message);
}

// The whole text must be one number that fits 64 bits: "12x", " 12", "+12" and an overflowing
// figure all give nothing. "-5" is accepted, so callers check the lower bound themselves.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The last letter sets the factor and is cut off, and the rest must be a whole number: "15m"
// becomes 15 × 60 = 900, plain "90" stays 90, and "h" alone or "1.5h" gives nothing. Zero is
// returned as zero, for the caller to judge.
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
    // The limit is divided by the factor instead of multiplying the amount, so a huge figure
    // cannot overflow. For days, 36000000 / 86400 is 416 in whole numbers: "416d" passes and
    // "417d" does not.
    if (!amount || *amount < 0 || *amount > kMaxRunSeconds / factor) {
        return std::nullopt;
    }
    return *amount * factor;
}

// Works in a fixed order: help, errors of the parser, repeated options, the positional argument,
// then each option's value. Later checks lean on earlier ones, as the ratio and the output file
// are judged against the ports already read. The first problem throws CliExit, so options are
// returned only when every check has passed.
CliOptions parseCliOptions(CliCommand command, const QStringList& arguments) {
    const std::string name(subcommandName(command));
    QCommandLineParser parser;
    describeSubcommand(parser, command);
    // QCommandLineParser takes the first entry for the program's name and skips it, so the
    // subcommand's name is put there; without it the first real argument would be lost.
    const bool parsed = parser.parse(QStringList{QString::fromStdString(name)} + arguments);
    CliOptions options;
    options.command = command;
    // Asked for help, the rest of the line does not matter.
    if (parser.optionNames().contains(QStringLiteral("h")) ||
        parser.optionNames().contains(QStringLiteral("help"))) {
        options.helpRequested = true;
        return options;
    }
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        usageError(unknown.isEmpty()
                       ? parser.errorText().toStdString()
                       : name + " takes no option " + typedOption(arguments, unknown.front()));
    }
    // A second value would silently replace the first (record --port COM1 --port COM2 recording
    // COM2 alone), so only the option meant to be repeated may be.
    for (const QString& option : parser.optionNames()) {
        // An option that takes no value has none to count, so repeating it is not refused here.
        const qsizetype times = parser.values(option).size();
        if (times > 1 && !optionRepeatable(command, option.toStdString())) {
            usageError(name + " takes --" + option.toStdString() + " once, not " +
                       std::to_string(times) + " times");
        }
    }
    const QStringList positional = parser.positionalArguments();
    const std::optional<std::string_view> argument = subcommandArgument(command);
    // One word is allowed when the subcommand takes an argument, none otherwise. The message
    // quotes the last word, so for "a.csv b.csv" it names b.csv.
    if (positional.size() > (argument ? 1 : 0)) {
        // Built up in place: g++ 12 at -O3 takes a quote literal added to a string for an overflow.
        std::string extra(1, '"');
        extra += positional.back().toStdString();
        extra += '"';
        usageError(argument ? name + " takes one " + std::string(*argument) + ", not also " + extra
                            : name + " takes no argument " + extra);
    }
    if (argument) {
        if (positional.isEmpty()) {
            usageError(name + " needs " + std::string(*argument));
        }
        options.file = positional.front().toStdString();
    }
    // The value of an option given; an option the subcommand does not take, or one given twice,
    // was refused above.
    const auto given = [&](const char* option) -> std::optional<std::string> {
        const QString key = QString::fromLatin1(option);
        // Without this test a default value would pass for one that was typed.
        if (!parser.optionNames().contains(key)) {
            return std::nullopt;
        }
        return parser.value(key).toStdString();
    };
    // With --port repeated this holds the last one as typed, while ports below holds them all in
    // the form portNameAsGiven returns.
    options.port = given("port");
    if (parser.optionNames().contains(QStringLiteral("port"))) {
        for (const QString& port : parser.values(QStringLiteral("port"))) {
            options.ports.push_back(portNameAsGiven(port.toStdString()));
        }
        // Checked before the number of ports, so a repeated name is reported as such even in a
        // list that is too long.
        checkEachPortOnce(name, options.ports);
        // A bench, read, recorded or served, has its most.
        if (options.ports.size() > kMaxBenchMeters) {
            usageError(name + " takes at most " + std::to_string(kMaxBenchMeters) + " ports, not " +
                       std::to_string(options.ports.size()));
        }
    }
    if (const std::optional<std::string> value = given("ratio")) {
        // Needs ports filled in above, since the ratio is matched against them.
        options.ratio = ratioOfGivenPorts(*value, options.ports);
    }
    options.output = given("output");
    // Either several ports or a ratio is enough to rule out a data file.
    if (options.output && (options.ports.size() > 1 || options.ratio) &&
        namesDataFile(QString::fromStdString(*options.output))) {
        usageError("--output " + *options.output +
                   " is a data file, which holds one meter; give a .csv name to record several");
    }
    // Only its presence counts; the text given() returns for it is ignored.
    options.force = given("force").has_value();
    if (const std::optional<std::string> value = given("count")) {
        const std::optional<std::int64_t> count = wholeNumber(*value);
        if (!count || *count < 1 || *count > kMaxReadCount) {
            usageError("--count takes a number of readings from 1 to 1000000, not \"" + *value +
                       "\"");
        }
        options.count = static_cast<int>(*count);
    }
    if (const std::optional<std::string> value = given("format")) {
        // Only watch may print InfluxDB lines; the same word after any other subcommand's --format
        // is a usage error.
        options.format = formatNamed(*value, command == CliCommand::Watch);
    }
    if (const std::optional<std::string> value = given("every")) {
        const std::optional<double> every = decimalNumber(*value);
        // Both bounds are allowed values. Without the option everySec stays as CliOptions sets it.
        if (!every || *every < 0.2 || *every > 86400.0) {
            usageError("--every takes seconds from 0.2 to 86400, not \"" + *value + "\"");
        }
        options.everySec = every;
    }
    if (command == CliCommand::Gain) {
        const std::optional<std::string> value = given("reference");
        // The parser does not insist on an option, so a missing reference is caught here, before
        // any port is opened.
        if (!value) {
            usageError("gain needs --reference POWER");
        }
        const std::optional<double> reference = decimalNumber(*value);
        if (!reference || *reference <= 0.0) {
            usageError("--reference takes a power above 0 in the meter's unit, not \"" + *value +
                       "\"");
        }
        options.referencePower = *reference;
    }
    if (const std::optional<std::string> value = given("http")) {
        options.http = parseWebAddress(*value);
        if (!options.http) {
            usageError("--http takes [ADDRESS:]PORT with a numeric address (127.0.0.1:8080, "
                       "[::1]:8080, 0.0.0.0:8080) and a port from 0 to 65535, not \"" +
                       *value + "\"");
        }
    }
    options.httpTokenFile = given("http-token");
    // Comes after --http has been read, as it depends on whether an address was given.
    if (options.httpTokenFile && !options.http) {
        usageError("--http-token goes with --http");
    }
    if (options.http) {
        try {
            // Only whether a token file was named is passed on; the file is not read here. The
            // WebTokenError is turned into a usage error, so it ends with the same exit code and
            // synopsis as other wrong arguments.
            requireTokenBeyondThisMachine(options.http->address, options.httpTokenFile.has_value(),
                                          QStringLiteral("--http-token FILE"));
        } catch (const WebTokenError& error) {
            usageError("--http on " + std::string(error.what()));
        }
    }
    // Only record has run bounds, and --interval with one of --time or --points is compulsory
    // there.
    if (command == CliCommand::Record) {
        readRunBounds(given("interval"), given("time"), given("points"), options);
    }
    return options;
}

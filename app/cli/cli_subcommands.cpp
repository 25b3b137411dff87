// SPDX-License-Identifier: MIT
// The subcommands' descriptions, from which both their parsing and their help texts come.
#include "cli_subcommands.h"

#include <QCommandLineOption>
#include <vector>

namespace {

// Keeps one table of the subcommands and draws everything said about them from it: the parser's
// options, each help text, the usage lines, the list of summaries and the answers about names and
// arguments. Lookups go by name or by CliCommand to a table entry. describeSubcommand loads that
// entry into a parser, and subcommandHelp does the same with a parser of its own, so the help
// lists the options that parsing accepts. The table's order is the order in which the subcommands
// are listed.
struct Subcommand {
    CliCommand command;
    std::string_view name;
    // What follows the name in the usage line.
    std::string_view synopsis;
    // For the program's --help, where the names take 9 columns.
    std::string_view summary;
    // The help's paragraph, wrapped to fit 80 columns.
    std::string_view description;
    // An option with a value name, such as PORT, takes a value; one without, such as record's
    // force, is a plain switch. The help option is not listed here, as describeSubcommand adds it
    // to each subcommand.
    QList<QCommandLineOption> options;
    // The one argument besides the options, and what it is; none when the name is empty.
    std::string_view argument = {};
    // Read only when `argument` is not empty. The members from `argument` on have defaults, but
    // the entries are filled by position, so one that sets only repeatableOption must still write
    // {} for these two.
    std::string_view argumentDescription = {};
    // The one option that may be given more than once; every other takes one value.
    std::string_view repeatableOption = {};
};

// An ordinary option, not the one QCommandLineParser::addHelpOption() makes. Qt's process()
// answers by itself only to its own, so for this one the code that parses has to test whether it
// was set and print subcommandHelp.
QCommandLineOption helpOption() {
    return {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
}

// `more` is joined directly to the last sentence, so it has to begin with a space. It is read as
// Latin-1, so a character beyond that set would come out wrong in the help.
QCommandLineOption portOption(const char* more = "") {
    return {QStringLiteral("port"),
            QStringLiteral("COM<n> as the window numbers the ports (LASERPOWER_PORTS_DIR "
                           "honoured), or the path of a serial device (/dev/ttyUSB0, "
                           "/dev/serial/by-id/...); without it, the one free port when there is "
                           "exactly one.") +
                QString::fromLatin1(more),
            QStringLiteral("PORT")};
}

// read's and watch's: several meters at once, each line naming its port.
QCommandLineOption benchPortOption() {
    // This only words the help. What lets the option be repeated is "port" in the entry's
    // repeatableOption, so an entry that uses this one needs both. record and serve use it too.
    return portOption(" Given more than once, each meter is read at its own pace.");
}

// `gives` says what the subcommand makes of the ratio.
QCommandLineOption ratioOption(const char* gives) {
    // `gives` follows a colon and a space, so it starts in lower case and needs no space of its
    // own. As with the port's text, it is read as Latin-1.
    return {QStringLiteral("ratio"),
            QStringLiteral("NUM's power over DEN's, two of the ports given, each named as with "
                           "--port (COM3/COM1, /dev/ttyUSB1//dev/ttyUSB0) or by its place among "
                           "the --port options (2/1), both powers in watts first: ") +
                QString::fromLatin1(gives),
            QStringLiteral("NUM/DEN")};
}

// read and watch share this text, since both print the ratio as a line after NUM's reading. record
// and serve make something else of the ratio and pass their own words.
QCommandLineOption ratioLineOption() {
    return ratioOption("a line at each reading of NUM with DEN's newest, in percent and dB; no "
                       "number when DEN's reading is 0 or less or taken more than 1 s apart.");
}

// `formats` is help text only: the parser takes any value after --format, so a format added to or
// removed from this wording changes nothing in what is accepted.
QCommandLineOption formatOption(const char* formats) {
    return {QStringLiteral("format"), QString::fromLatin1(formats), QStringLiteral("FORMAT")};
}

// Built at the first call and kept until the program ends, so references to its entries stay
// valid. The string views point at string literals, which last as long; text put together at run
// time would leave them dangling. A new CliCommand needs an entry here, or subcommand() answers
// with the first one.
const std::vector<Subcommand>& subcommands() {
    // Line breaks and indents in these texts are part of the layout. A synopsis's second line
    // starts with 25 spaces: 7 for "Usage: ", 11 for "laserpower ", 6 for the padded name and 1
    // between. A summary's second line starts with 11: 2 of margin and the 9 columns of the name.
    static const std::vector<Subcommand> kAll{
        {CliCommand::Ports,
         "ports",
         "",
         "list the serial ports, free or busy",
         "Lists the serial ports a line each: its COM number, its device, its stable\n"
         "/dev/serial/by-id name (- when there is none), and whether it is free, busy (by\n"
         "whom, where known), shared by another laserpower (which, then the path of the\n"
         "socket it serves the meter on) or not permitted (with the fix). The fields are\n"
         "separated by tabs.",
         {}},
        {CliCommand::Read,
         "read",
         "[--port PORT]... [--ratio NUM/DEN] [--count N]\n"
         "                         [--format text|csv|jsonl]",
         "print readings: [--port PORT]... [--ratio NUM/DEN] [--count N]\n"
         "           [--format text|csv|jsonl]",
         "Prints N readings (default 1) as they arrive, in the meter's unit: text\n"
         "\"12.345 mW\"; csv \"time,elapsed_s,power_<unit>\" rows under that header;\n"
         "jsonl one JSON object a line. Gives up after 5 s without an answer.\n"
         "With several --port, N readings of each meter, each line naming its port:\n"
         "  text    COM3 12.345 mW\n"
         "  csv     time,elapsed_s,port,power,unit rows under that header\n"
         "  jsonl   {\"time\":\"...\",\"elapsed_s\":1.2,\"port\":\"COM3\",\"power\":12.345,...}\n"
         "A meter that gives up is named once the others are done (exit 1).\n"
         "With --ratio, each reading of NUM is followed by the ratio's line:\n"
         "  text    COM3/COM1 49.8 % -3.03 dB          (n/a for no number)\n"
         "  csv     ...,COM3/COM1,49.8,%               (an empty cell for no number)\n"
         "  jsonl   {\"time\":\"...\",\"ratio\":\"COM3/COM1\",\"percent\":49.8,\"db\":-3.03}\n"
         "          (null for no number)",
         {benchPortOption(),
          ratioLineOption(),
          {QStringLiteral("count"),
           QStringLiteral("Readings to print, of each meter, 1 to 1000000."), QStringLiteral("N")},
          formatOption("text (default), csv or jsonl.")},
         {},
         {},
         "port"},
        {CliCommand::Info,
         "info",
         "[--port PORT]",
         "print the meter's unit, gain, zero offset and offset",
         "Prints the meter's unit, its gain and its zero offset (with their command texts,\n"
         "as the calibration panel shows them) and its offset. Only queries go to the\n"
         "meter. Gives up after 5 s without an answer.",
         {portOption()}},
        {CliCommand::Record,
         "record",
         "[--port PORT]... [--ratio NUM/DEN] --interval SECONDS\n"
         "                         (--time DURATION | --points N) [--output FILE [--force]]",
         "record a run: [--port PORT]... [--ratio NUM/DEN] --interval SECONDS\n"
         "           (--time DURATION | --points N) [--output FILE.txt|FILE.csv [--force]]",
         "Records a run by the window's rules: a point every SECONDS in true seconds (0:\n"
         "every reading), none made up across an outage, the run ending on time. The run\n"
         "starts with the meter's first reading once its gain and zero offset are read for\n"
         "the header, and is journaled like the window's runs.\n"
         "Without --output the points go to standard output as CSV as they are recorded.\n"
         "At the end the run's figures go to standard error. SIGINT, SIGTERM and SIGHUP\n"
         "end the run early with everything recorded written.\n"
         "With several --port the run records every meter on its one clock, starting once\n"
         "each has given a reading: a column per meter, power_<PORT>_<unit>, and with\n"
         "--ratio NUM/DEN the column ratio_<NUM>_<DEN>_pct; a cell is empty where its meter\n"
         "gave no reading for the point (at interval 0 the first --port sets the points).\n"
         "A data file (FILE.txt) holds one meter: with several, write CSV.",
         {benchPortOption(),
          ratioOption("a column in percent, each point's from the two meters' readings for "
                      "that point; an empty cell where either gave none or DEN's is 0 or less."),
          {QStringLiteral("interval"), QStringLiteral("Whole seconds between points, 0 to 65535."),
           QStringLiteral("SECONDS")},
          {QStringLiteral("time"),
           QStringLiteral("The run's length: 90s, 15m, 8h, 2d or plain seconds."),
           QStringLiteral("DURATION")},
          {QStringLiteral("points"), QStringLiteral("The run's points."), QStringLiteral("N")},
          {QStringLiteral("output"),
           QStringLiteral("FILE.txt: the window's Save Data format, written at the end; any "
                          "other name: CSV, a row written as each point is recorded. An "
                          "existing FILE is never replaced unless --force is given: the run is "
                          "refused before it starts (exit 4). When the file cannot be written "
                          "the points stay in the run's journal."),
           QStringLiteral("FILE")},
          {QStringLiteral("force"), QStringLiteral("Replace an existing FILE.")}},
         {},
         {},
         "port"},
        {CliCommand::Watch,
         "watch",
         "[--port PORT]... [--ratio NUM/DEN] [--every SECONDS]\n"
         "                         [--format text|csv|jsonl|influx]",
         "a line per reading until stopped: [--port PORT]... [--ratio NUM/DEN]\n"
         "           [--every SECONDS] [--format text|csv|jsonl|influx]",
         "Prints a line per reading until stopped (SIGINT, SIGTERM, SIGHUP, or the reader\n"
         "of a pipe gone), each line flushed as written:\n"
         "  text    2026-12-15T16:54:03.412+01:00 12.345 mW\n"
         "  csv     time,elapsed_s,power_mW rows under that header\n"
         "  jsonl   {\"time\":\"...\",\"elapsed_s\":1.2,\"power\":12.345,\"unit\":\"mW\"}\n"
         "  influx  laserpower,port=COM1,unit=mW power=12.345 <nanoseconds>\n"
         "The meter lost and found again is told on standard error, a line each.\n"
         "With several --port, each meter at its own pace, each line naming its port:\n"
         "  text    2026-12-15T16:54:03.412+01:00 COM3 12.345 mW\n"
         "  csv     time,elapsed_s,port,power,unit rows under that header\n"
         "  jsonl   {\"time\":\"...\",\"elapsed_s\":1.2,\"port\":\"COM3\",\"power\":12.345,...}\n"
         "  influx  as above, the port its tag\n"
         "A meter lost is told with its port while the others' lines go on.\n"
         "With --ratio, each reading of NUM is followed by the ratio's line:\n"
         "  text    2026-12-15T16:54:03.412+01:00 COM3/COM1 49.8 % -3.03 dB\n"
         "  csv     ...,COM3/COM1,49.8,%\n"
         "  jsonl   {\"time\":\"...\",\"ratio\":\"COM3/COM1\",\"percent\":49.8,\"db\":-3.03}\n"
         "  influx  laserpower,ratio=COM3/COM1 percent=49.8,db=-3.03 <nanoseconds>\n"
         "where there is no number: n/a, an empty cell, null, the field left out (no\n"
         "influx line when neither has one).",
         {benchPortOption(),
          ratioLineOption(),
          {QStringLiteral("every"),
           QStringLiteral("Every SECONDS (0.2 to 86400), each meter's newest reading since the "
                          "last, instead."),
           QStringLiteral("SECONDS")},
          formatOption("text (default), csv, jsonl or influx.")},
         {},
         {},
         "port"},
        {CliCommand::Zero,
         "zero",
         "[--port PORT]",
         "the zero calibration (Pzero)",
         "The window's Pzero: clears the meter's offsets, takes the next reading as the\n"
         "zero and sends it back, sign reversed, as the zero offset. Cover the sensor\n"
         "first. The zero offset is then read back: exit 4, with what the meter holds,\n"
         "when it did not take it. Gives up after 5 s without an answer.",
         {portOption()}},
        {CliCommand::Gain,
         "gain",
         "[--port PORT] --reference POWER",
         "the gain calibration (PCal): --reference POWER",
         "The window's PCal: reads the meter's parameters and the next reading, and sends\n"
         "the gain that makes that reading equal POWER, to the thousandth as the\n"
         "calibration panel shows it. The gain is then read back: exit 4, with what the\n"
         "meter holds, when it did not take it. Gives up after 5 s without an answer.",
         {portOption(),
          {QStringLiteral("reference"),
           QStringLiteral("The true power on the sensor, in the meter's unit, above 0."),
           QStringLiteral("POWER")}}},
        {CliCommand::Serve,
         "serve",
         "[--port PORT]... [--ratio NUM/DEN]\n"
         "                         [--http [ADDRESS:]PORT [--http-token FILE]]",
         "hold meters for the other laserpower programs: [--port PORT]...\n"
         "           [--ratio NUM/DEN] [--http [ADDRESS:]PORT [--http-token FILE]]",
         "Holds each meter named (without --port, the one free port) and shares it with\n"
         "every other laserpower program that wants it, as any laserpower holding a\n"
         "meter does, until stopped by SIGINT, SIGTERM or SIGHUP. Prints nothing but its\n"
         "log on standard error: programs joining and leaving, the meter lost and found.\n"
         "A meter another laserpower already holds is joined, and held from the moment\n"
         "that program ends. With --http it also serves, read-only, a live page of the\n"
         "meters (a card each, and the ratio's with --ratio) at /, the bench's feed as a\n"
         "WebSocket at /feed, each meter's at /feed/N, and Prometheus metrics at\n"
         "/metrics.",
         {benchPortOption(),
          ratioOption("a card on the web page, in percent and dB as the window shows it, and "
                      "laserpower_ratio_percent in /metrics; no number when DEN's reading is 0 "
                      "or less or taken more than 1 s apart."),
          {QStringLiteral("http"),
           QStringLiteral("Serve the web page and metrics on PORT, at ADDRESS (default "
                          "127.0.0.1; [::1] for IPv6). An address beyond this machine needs "
                          "--http-token. Port 0 takes a free one, named in the log."),
           QStringLiteral("[ADDRESS:]PORT")},
          {QStringLiteral("http-token"),
           QStringLiteral("A file only its owner may read, holding a secret of at least 32 "
                          "characters that every web request must show: \"Authorization: "
                          "Bearer TOKEN\", or ?token=TOKEN once in a browser's address."),
           QStringLiteral("FILE")}},
         {},
         {},
         "port"},
        {CliCommand::Analyse,
         "analyse",
         "FILE [--format text|csv|jsonl]",
         "the figures and Allan deviation of a saved run: FILE\n"
         "           [--format text|csv|jsonl]",
         "Reads a saved run (a CSV with times, a run's journal, or a .txt data file) and\n"
         "prints its figures as the statistics window gives them (n/a where one has no\n"
         "meaning, such as clock times in a .txt file), then its overlapping Allan\n"
         "deviation for averaging times doubling from tau0, the run's interval (at\n"
         "interval 0 the readings' mean spacing, as the output says). No meter is used.\n"
         "  text    key: value lines for people, then the Allan deviation's table\n"
         "  csv     \"# key: value\" lines with every digit, then tau_s,adev,adev_pct,pairs\n"
         "  jsonl   one JSON object with the figures (null for n/a), then one per tau:\n"
         "          {\"tau_s\":1,\"adev\":0.0049,\"adev_pct\":0.49,\"pairs\":510}\n"
         "A FILE that cannot be read as a run is a usage error naming its line.",
         {formatOption("text (default), csv or jsonl.")},
         "FILE",
         "The saved run."},
    };
    return kAll;
}

// Gives a reference rather than an optional, so callers need no check. The search is linear, which
// is enough for a table this short.
const Subcommand& subcommand(CliCommand command) {
    for (const Subcommand& each : subcommands()) {
        if (each.command == command) {
            return each;
        }
    }
    // Reached only for a command without an entry. It gives the ports entry, the table's first, so
    // a forgotten entry shows up as the help and options of ports; an empty table would make this
    // undefined.
    return subcommands().front();
}

// "laserpower read [--port PORT] ...", the name padded to `nameWidth` to line up with others.
std::string usageLine(const Subcommand& each, std::size_t nameWidth) {
    std::string line = "laserpower " + std::string(each.name);
    // ports has no synopsis, so its line ends at the name, without trailing spaces.
    if (!each.synopsis.empty()) {
        // The sizes are unsigned, so a plain subtraction would wrap to a huge count for a name
        // longer than `nameWidth`. With a width of 6, "read" gets 2 spaces of padding and the
        // separating one; "analyse", 7 long, gets only the separating one and its synopsis starts
        // a column further right.
        line += std::string(nameWidth > each.name.size() ? nameWidth - each.name.size() : 0, ' ') +
                ' ' + std::string(each.synopsis);
    }
    return line;
}

} // namespace

// The match is exact, case included: "record" is found, while "Record", "rec" and an empty name
// give nothing.
std::optional<CliCommand> subcommandNamed(std::string_view name) {
    for (const Subcommand& each : subcommands()) {
        if (each.name == name) {
            return each.command;
        }
    }
    return std::nullopt;
}

// The view is of the table's own literal, so it may be kept. A command without an entry is named
// "ports", by the fallback in subcommand().
std::string_view subcommandName(CliCommand command) {
    return subcommand(command).name;
}

std::string subcommandNames() {
    std::string names;
    for (const Subcommand& each : subcommands()) {
        // The separator goes in front of each name but the first, so none is left at the end:
        // "ports, read, info" and so on.
        names += (names.empty() ? "" : ", ") + std::string(each.name);
    }
    return names;
}

// Takes a parser that has no options yet. Options add up in a QCommandLineParser, so one used for
// a second subcommand would still accept the first one's, and Qt would refuse the second help
// option as a duplicate. Nothing is parsed here; that is left to the caller.
void describeSubcommand(QCommandLineParser& parser, CliCommand command) {
    const Subcommand& each = subcommand(command);
    // "-port" is read as "--port", not as the short options p, o, r and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Qt wraps the options' texts itself but prints the description as it stands, which is why the
    // table's paragraphs carry their own line breaks.
    parser.setApplicationDescription(QString::fromUtf8(each.description));
    // Added first, so that it heads the list of options in the help.
    parser.addOption(helpOption());
    parser.addOptions(each.options);
    // Qt uses a positional argument's description for the help alone and does not check how many
    // were given. A missing FILE, or one too many, has to be caught after parsing, with the help
    // of subcommandArgument.
    if (!each.argument.empty()) {
        parser.addPositionalArgument(QString::fromUtf8(each.argument),
                                     QString::fromUtf8(each.argumentDescription));
    }
}

// Gives the argument's name as the help shows it, "FILE" for analyse, and nothing for a subcommand
// that takes only options, so a caller can tell the two apart and name what is missing.
std::optional<std::string_view> subcommandArgument(CliCommand command) {
    const Subcommand& each = subcommand(command);
    return each.argument.empty() ? std::nullopt : std::optional(each.argument);
}

bool optionRepeatable(CliCommand command, std::string_view option) {
    // Subcommands without a repeatable option hold an empty name there, which would equal an empty
    // `option`; the first test keeps that from counting as a match. Names are given without
    // dashes: for record, "port" is repeatable and "ratio" is not.
    return !option.empty() && subcommand(command).repeatableOption == option;
}

std::string cliSynopsis() {
    // "Usage: " is 7 characters wide, and the lines that follow start with 7 spaces to put each
    // "laserpower" under this one.
    std::string text = "Usage: laserpower                      (the window)\n";
    for (const Subcommand& each : subcommands()) {
        // The names that are shorter than "record" line up with it.
        text += "       " + usageLine(each, 6) + '\n';
    }
    return text + "       laserpower SUBCOMMAND --help\n";
}

std::string subcommandHelp(CliCommand command) {
    QCommandLineParser parser;
    // The parser serves only to lay out the options. The caller's own parser, if it has one, is
    // left untouched, so the help can be asked for at any time, before or after parsing.
    describeSubcommand(parser, command);
    // Qt's first line names the program by the path it was started with and says only
    // "[options]"; the subcommand's own synopsis says which are needed.
    const QString described = parser.helpText();
    // Drops the text up to and including the first line break. If there were none, indexOf would
    // give -1 and mid(0) would keep the whole text.
    const std::string rest = described.mid(described.indexOf(QLatin1Char('\n')) + 1).toStdString();
    // A width of 0 means no padding, as a single usage line has no others to line up with. The
    // line break after `rest` sets the exit codes apart from the options.
    return "Usage: " + usageLine(subcommand(command), 0) + '\n' + rest + '\n' + exitCodesHelp();
}

std::string subcommandSummaries() {
    std::string text;
    for (const Subcommand& each : subcommands()) {
        const std::string name(each.name);
        // The name's length is subtracted from 9 without a check, in unsigned arithmetic. A name
        // of 10 characters or more would wrap to an enormous count and make the string's
        // constructor throw, and one of exactly 9 would touch its summary. The longest now,
        // "analyse", leaves 2 spaces.
        text += "  " + name + std::string(9 - name.size(), ' ') + std::string(each.summary) + '\n';
    }
    return text;
}

// The numbers are written out here, not taken from the kExit constants that the subcommands
// return, so a changed code must be changed in both places. Some descriptions in the table name
// codes as well, such as "exit 4" for zero and gain.
std::string exitCodesHelp() {
    return "Exit codes:\n"
           "  0    done\n"
           "  1    the meter did not answer\n"
           "  2    usage error, or analyse's FILE cannot be read as a run\n"
           "  3    the port cannot be opened (why, and the fix)\n"
           "  4    the work could not be done (a calibration refused, the output file not\n"
           "       written)\n"
           "  130  read, info, zero or gain ended by a signal before it was done\n";
}

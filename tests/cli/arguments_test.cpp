// SPDX-License-Identifier: MIT
// laserpower's arguments as people type them: a first word that is no subcommand, the window's
// own options, the two forms of an option's value, each usage error with its reason, and help.
#include "cli_program.h"
#include "meter_simulator.h"

namespace arguments_test {
namespace {

// Runs laserpower with whole command lines and checks its exit code, error stream and standard
// output. Exit code 2 stands for a usage error, 3 for a port with no device, 1 for a window that
// cannot start and 0 for success. Where a meter is wanted, a simulated one is linked into the
// program's ports directory before the run. Refusals are matched from the start of the error
// stream, so the reason has to come before the usage text.
TEST(CliArguments, AFirstWordThatIsNoSubcommandIsAUsageErrorNamingThem) {
    CliProgram program;
    for (const char* word : {"analyze", "raed", "COM1"}) {
        const CliResult result = program.run({QString::fromLatin1(word)});
        EXPECT_EQ(result.exitCode, 2) << word << ": " << text(result.err);
        EXPECT_TRUE(result.err.startsWith(QByteArray("laserpower: \"") + word +
                                          "\" is no subcommand; they are ports, read, info, "
                                          "record, watch, zero, gain, serve, analyse."))
            << text(result.err);
        EXPECT_TRUE(result.err.contains("Usage: laserpower")) << text(result.err);
        EXPECT_FALSE(result.err.contains("no display")) << text(result.err);
        EXPECT_TRUE(result.out.isEmpty()) << text(result.out);
    }
}

// No arguments, or a first one that begins with a dash, must pass by the check for a subcommand
// and reach the window's own start.
TEST(CliArguments, NoArgumentsOrQtsOwnOptionsStillStartTheWindow) {
    CliProgram program;
    // Without a display the window says why it cannot start: proof that it was asked to.
    for (const QStringList& arguments :
         {QStringList{}, words({"-style", "fusion"}), words({"--reverse"})}) {
        const CliResult result = program.run(arguments);
        // Exit code 1 sets a window that could not start apart from a refused command line, which
        // gives 2.
        EXPECT_EQ(result.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains("no display found")) << text(result.err);
    }
}

// Runs one request in three spellings and expects the same output from each. The last also shows
// that a port's name may be in lower case and that text, asked for by name, equals the default.
TEST(CliArguments, TakesAnOptionsValueAfterASpaceOrAnEqualsSign) {
    CliProgram program;
    // The deterministic options let meter.reading() be compared with what the program prints.
    MeterSimulator meter(SimOptions::deterministic());
    // The number makes the meter COM2, the name the command lines below ask for.
    meter.linkAs(program.portsDir().toStdString(), 2);
    for (const QStringList& arguments :
         {words({"read", "--port", "COM2", "--count", "2"}),
          words({"read", "--port=COM2", "--count=2"}),
          words({"read", "--port=com2", "--count", "2", "--format=text"})}) {
        const CliResult result = program.run(arguments);
        ASSERT_EQ(result.exitCode, 0) << arguments.join(' ').toStdString() << text(result.err);
        // Compares the whole output, so a third reading or a stray line would fail as well as a
        // wrong value.
        EXPECT_EQ(result.out, (QByteArray::number(meter.reading()) + " mW\n").repeated(2))
            << arguments.join(' ').toStdString();
    }
}

// Each row is a command line that must be refused before a meter is opened, with the reason that
// fits it. Many rows are valid but for one thing, so that another check cannot refuse them first.
TEST(CliArguments, UsageErrorsGive2WithTheirOwnReasonAndTouchNoMeter) {
    CliProgram program;
    // A meter is there to be used, so that only the arguments can be what is refused.
    MeterSimulator meter;
    // Linked as COM1 and kept for the whole table, so anything a row sent to it would still be on
    // record at the end.
    meter.linkAs(program.portsDir().toStdString(), 1);
    struct Case {
        QStringList arguments;
        // The text expected right after "laserpower <subcommand>: ". It may be just the beginning
        // of the message, where the rest varies or has been checked in another row.
        const char* reason;
    };
    // Limits are tried from outside: 70000 s against 65535, 10001h against 10000 hours. The
    // 20000000 points at interval 0 pass as a number and fail for the length of the run. The
    // repeated options show that "-format" counts as "--format" and that equal values are still
    // counted twice. Ports are compared without regard to case, so COM1 and com1 are one, and the
    // device path of the linked meter is recognised as COM1. A ratio may name ports by name or by
    // place from 1, so 2/0 and 3/1 fail with two ports.
    const std::vector<Case> cases = {
        {words({"read", "--count", "0"}),
         "--count takes a number of readings from 1 to 1000000, not \"0\""},
        {words({"read", "--count=1e3"}),
         "--count takes a number of readings from 1 to 1000000, not \"1e3\""},
        {words({"read", "--format", "influx"}),
         "--format takes text, csv or jsonl, not \"influx\""},
        {words({"watch", "--format=xml"}),
         "--format takes text, csv, jsonl or influx, not \"xml\""},
        {words({"read", "--bogus"}), "read takes no option --bogus"},
        {words({"read", "--bogus=3"}), "read takes no option --bogus"},
        {words({"info", "-x"}), "info takes no option -x"},
        {words({"ports", "--port", "COM1"}), "ports takes no option --port"},
        {words({"read", "extra"}), "read takes no argument \"extra\""},
        {words({"read", "--port"}), "Missing value after '--port'"},
        {words({"read", "--port", "ttyUSB0"}),
         "--port takes COM<n> or the path of a serial device, not \"ttyUSB0\""},
        {words({"read", "--port="}),
         "--port takes COM<n> or the path of a serial device, not \"\""},
        {words({"record", "--points", "3"}), "record needs --interval SECONDS"},
        {words({"record", "--interval", "1"}), "record needs either --time DURATION or --points N"},
        {words({"record", "--interval=1", "--time=2s", "--points=2"}),
         "record needs either --time DURATION or --points N"},
        {words({"record", "--interval", "70000", "--points", "3"}),
         "--interval takes whole seconds from 0 to 65535, not \"70000\""},
        {words({"record", "--interval", "1", "--time", "5x"}),
         "--time takes a duration such as 90s, 15m, 8h, 2d or plain seconds, up to 10000 hours, "
         "not \"5x\""},
        {words({"record", "--interval", "1", "--time", "10001h"}),
         "--time takes a duration such as 90s, 15m, 8h, 2d or plain seconds, up to 10000 hours, "
         "not \"10001h\""},
        {words({"record", "--interval", "1", "--points", "0"}),
         "--points takes a number of points of 1 or more, not \"0\""},
        {words({"record", "--interval", "0", "--points", "20000000"}),
         "a run of that length at that interval is out of bounds"},
        {words({"record", "--interval", "1", "--points", "2", "--force=yes"}),
         "Unexpected value after '--force'"},
        {words({"gain"}), "gain needs --reference POWER"},
        {words({"gain", "--reference", "-3"}),
         "--reference takes a power above 0 in the meter's unit, not \"-3\""},
        {words({"gain", "--reference=1,5"}),
         "--reference takes a power above 0 in the meter's unit, not \"1,5\""},
        {words({"watch", "--every", "0"}), "--every takes seconds from 0.2 to 86400, not \"0\""},
        {words({"analyse"}), "analyse needs FILE"},
        {words({"analyse", "a.csv", "b.csv"}), "analyse takes one FILE, not also \"b.csv\""},
        {words({"analyse", "a.csv", "--format", "influx"}),
         "--format takes text, csv or jsonl, not \"influx\""},
        // Each option that takes one value, given twice, in either form and even alike.
        {words({"record", "--interval=0", "--interval=1", "--points", "2"}),
         "record takes --interval once, not 2 times"},
        {words({"record", "--interval", "1", "--time", "5s", "--time", "9s"}),
         "record takes --time once, not 2 times"},
        {words({"record", "--interval", "1", "--points", "2", "--points", "2"}),
         "record takes --points once, not 2 times"},
        {words({"record", "--interval", "1", "--points", "2", "--output", "a.csv", "--output=b"}),
         "record takes --output once, not 2 times"},
        {words({"read", "--count", "2", "--count", "3", "--count", "4"}),
         "read takes --count once, not 3 times"},
        {words({"read", "--format", "csv", "-format", "jsonl"}),
         "read takes --format once, not 2 times"},
        {words({"info", "--port=COM1", "--port", "COM1"}), "info takes --port once, not 2 times"},
        {words({"watch", "--every", "1", "--every", "2"}), "watch takes --every once, not 2 times"},
        {words({"zero", "--port", "COM1", "--port", "COM2"}),
         "zero takes --port once, not 2 times"},
        {words({"gain", "--reference", "5", "--reference", "6"}),
         "gain takes --reference once, not 2 times"},
        {words({"analyse", "a.csv", "--format", "csv", "--format", "csv"}),
         "analyse takes --format once, not 2 times"},
        // Several meters: each port once, a ratio of two of them.
        {words({"record", "--port", "COM1", "--port", "COM2", "--interval", "0", "--points", "2",
                "--output", "run.txt"}),
         "--output run.txt is a data file, which holds one meter; give a .csv name to record "
         "several"},
        {words({"record", "--port", "COM1", "--port", "COM2", "--ratio", "COM2/COM1", "--interval",
                "0", "--points", "2", "--port", "COM2"}),
         "record takes each port once, not COM2 twice"},
        {words({"record", "--port", "COM1", "--port",     "COM2", "--port",   "COM3", "--port",
                "COM4",   "--port", "COM5", "--port",     "COM6", "--port",   "COM7", "--port",
                "COM8",   "--port", "COM9", "--interval", "0",    "--points", "2"}),
         "record takes at most 8 ports, not 9"},
        {words({"read", "--port", "COM1", "--port", "com1"}),
         "read takes each port once, not COM1 twice"},
        {words({"watch", "--port", "COM2", "--port", "COM1", "--port", "COM2"}),
         "watch takes each port once, not COM2 twice"},
        {QStringList{QStringLiteral("watch"), QStringLiteral("--port"), QStringLiteral("COM1"),
                     QStringLiteral("--port"), QString::fromStdString(meter.devicePath())},
         "watch takes each port once, but COM1 and "},
        {words({"read", "--port", "COM1", "--ratio", "COM1/COM2"}),
         "--ratio needs two ports or more, each given with a --port of its own"},
        {words({"watch", "--ratio", "COM1/COM2"}),
         "--ratio needs two ports or more, each given with a --port of its own"},
        {words({"read", "--port", "COM1", "--port", "COM2", "--ratio", "COM3/COM1"}),
         "--ratio names COM3, which is not given with --port"},
        {words({"watch", "--port", "COM1", "--port", "COM2", "--ratio", "com2/COM4"}),
         "--ratio names COM4, which is not given with --port"},
        {words({"read", "--port", "COM1", "--port", "COM2", "--ratio", "COM2"}),
         "--ratio takes NUMERATOR/DENOMINATOR, two of the ports given, by name (COM3/COM1) or "
         "by place among the --port options (2/1), not \"COM2\""},
        {words({"read", "--port", "COM1", "--port", "COM2", "--ratio", "/COM1"}),
         "--ratio takes NUMERATOR/DENOMINATOR"},
        {words({"read", "--port", "COM1", "--port", "COM2", "--ratio", "3/1"}),
         "--ratio names the port in place 3, but 2 are given with --port"},
        {words({"read", "--port", "COM1", "--port", "COM2", "--ratio", "2/0"}),
         "--ratio names the port in place 0, but 2 are given with --port"},
        {words({"read", "--port", "COM1", "--port", "/dev/null", "--ratio", "/dev/tty//COM1"}),
         "--ratio takes NUMERATOR/DENOMINATOR"},
        {words({"watch", "--port", "COM1", "--port", "COM2", "--ratio", "1/com1"}),
         "--ratio takes two different ports, not \"1/com1\""},
        {words({"read", "--port", "COM1", "--port", "COM2", "--ratio", "COM2/COM1/COM3"}),
         "--ratio takes NUMERATOR/DENOMINATOR"},
        {words({"watch", "--port", "COM1", "--port", "COM2", "--ratio", "COM1/com1"}),
         "--ratio takes two different ports, not \"COM1/com1\""},
        {words({"watch", "--port", "COM1", "--port", "COM2", "--ratio", "COM1/COM2", "--ratio",
                "COM2/COM1"}),
         "watch takes --ratio once, not 2 times"},
        {words({"info", "--ratio", "COM1/COM2"}), "info takes no option --ratio"},
        {words({"record", "--ratio", "COM1/COM2", "--interval", "0", "--points", "2"}),
         "--ratio needs two ports or more, each given with a --port of its own"},
    };
    // The rows do not depend on one another, and the expectations let the loop go on after a
    // failure, so one run reports each row that is wrong.
    for (const Case& each : cases) {
        // Used in failure messages alone. The program gets the list itself, so joining the words
        // with spaces here loses nothing that matters.
        const std::string typed = each.arguments.join(' ').toStdString();
        const CliResult result = program.run(each.arguments);
        EXPECT_EQ(result.exitCode, 2) << typed << ": " << text(result.err);
        // The first word of each row has to be the subcommand, since the message is expected to
        // open with it.
        const QByteArray subcommand = each.arguments.front().toUtf8();
        EXPECT_TRUE(result.err.startsWith("laserpower " + subcommand + ": " + each.reason))
            << typed << ": " << text(result.err);
        // The usage text has to follow the reason, so that whoever mistyped also sees the right
        // form.
        EXPECT_TRUE(result.err.contains("Usage: laserpower")) << typed;
        // The standard output stays empty on a refusal, so a script reading it cannot take an
        // error text for data.
        EXPECT_TRUE(result.out.isEmpty()) << typed << ": " << text(result.out);
    }
    // Checked once after the table: the meter keeps the commands it was sent, so one row that
    // reached it is enough to fail here.
    EXPECT_TRUE(meter.commands().empty()) << "a refused command line sends nothing";
}

// Giving --port twice must get through the parser for serve. Nothing is linked in this test, so
// the run then fails on the ports themselves.
TEST(CliArguments, ServeAloneTakesSeveralPorts) {
    CliProgram program;
    // Neither port has a device: that, not the second --port, is what stops it.
    const CliResult result = program.run(words({"serve", "--port", "COM7", "--port", "COM8"}));
    // Exit code 3 and not 2: the command line was accepted, and the missing device is what ended
    // the run.
    EXPECT_EQ(result.exitCode, 3) << text(result.err);
    // COM7 was given first, and it is the one the message names.
    EXPECT_TRUE(result.err.contains("COM7 has no serial device behind it")) << text(result.err);
}

// Checks the help at both levels, a subcommand's own and the program's. The test looks for fixed
// pieces of text, so rewording an option's value name or an example in the help has to be matched
// here.
TEST(CliArguments, HelpComesFromEachSubcommandsDescription) {
    CliProgram program;
    for (const char* command :
         {"ports", "read", "info", "record", "watch", "zero", "gain", "analyse"}) {
        // Asked for help, the rest of the line is not looked at.
        for (const QStringList& arguments :
             {QStringList{QString::fromLatin1(command), QStringLiteral("--help")},
              QStringList{QString::fromLatin1(command), QStringLiteral("--bogus"),
                          QStringLiteral("-h")}}) {
            // The second form puts an unknown option before -h. Without the -h that option would
            // be a usage error with exit code 2, so help has to be looked for before the options
            // are checked.
            const CliResult result = program.run(arguments);
            EXPECT_EQ(result.exitCode, 0) << command << ": " << text(result.err);
            // Help was asked for, so it goes to the standard output, whereas the usage text after
            // an error goes to the error stream.
            EXPECT_TRUE(result.out.startsWith(QByteArray("Usage: laserpower ") + command))
                << text(result.out);
            EXPECT_TRUE(result.out.contains("\nOptions:\n  -h, --help")) << text(result.out);
            // Finds the list of exit codes by its entry for 130. The line break and the spaces tie
            // the match to an entry of that list and not to the number somewhere in a sentence.
            EXPECT_TRUE(result.out.contains("\n  130  ")) << command << ": " << text(result.out);
        }
    }
    const CliResult record = program.run(words({"record", "--help"}));
    // Options that take a value are shown with the name of that value in angle brackets. --force
    // takes none, which agrees with --force=yes being refused above.
    for (const char* option : {"--port <PORT>", "--interval <SECONDS>", "--time <DURATION>",
                               "--points <N>", "--output <FILE>", "--force"}) {
        EXPECT_TRUE(record.out.contains(option)) << option << " in " << text(record.out);
    }
    // read and watch take several meters and their ratio, and say how their lines name them.
    for (const char* command : {"read", "watch"}) {
        const CliResult help =
            program.run({QString::fromLatin1(command), QStringLiteral("--help")});
        // The pieces cover the usage line, the two options, the CSV columns and the JSON key for
        // the ratio, so the help has to explain the output for several meters as well as the
        // input.
        for (const char* described :
             {"[--port PORT]... [--ratio NUM/DEN]", "--port <PORT>", "--ratio <NUM/DEN>",
              "time,elapsed_s,port,power,unit", "\"ratio\":\"COM3/COM1\""}) {
            EXPECT_TRUE(help.out.contains(described))
                << command << ": " << described << " in " << text(help.out);
        }
    }
    // The program's own help lists every subcommand and what its exit codes mean.
    const CliResult help = program.run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command :
         {"ports", "read", "info", "record", "watch", "zero", "gain", "analyse"}) {
        // The line break and indent before the name and the space after it make this match an
        // entry of the list of subcommands, not the same word within the text.
        EXPECT_TRUE(help.out.contains(QByteArray("\n  ") + command + ' ')) << command;
    }
    EXPECT_TRUE(help.out.contains("\n  130  ")) << text(help.out);
}

} // namespace
} // namespace arguments_test

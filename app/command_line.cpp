// SPDX-License-Identifier: MIT
// What the program answers before any window exists.
#include "command_line.h"

#include "cli_subcommands.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Answers help and version requests and checks for a display before the window is built.
// answerCommandLine walks the arguments once. A help or version request ends the walk with a
// success code, while a platform option is only remembered for the display check after the loop.
// The caller gets an exit code when the program must end, or nothing when startup may go on.
constexpr int kExitNoDisplay = 1;

// A variable set to an empty string counts as unset, so DISPLAY="" alone does not pass for a
// display.
bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt takes its options with one dash or two; a platform named on the command line needs no
// display variable.
bool platformOption(std::string_view argument) {
    return argument == "-platform" || argument == "--platform";
}

void printHelp() {
    // Adjacent literals join before any + is applied, so the first + already has a std::string on
    // its right.
    const std::string text =
        "Usage: laserpower [--help | --version] [Qt options such as -platform NAME]\n"
        "       laserpower SUBCOMMAND [OPTIONS]   (no window; SUBCOMMAND --help tells more)\n"
        "Reads a laser power meter on a serial line: live power, timed runs as a curve with\n"
        "their statistics, calibration, and saving the points and the curve.\n"
        "\n"
        "Subcommands, for scripts, unattended runs and dashboards; none needs a display:\n" +
        subcommandSummaries() + "\n" + exitCodesHelp() +
        "\n"
        "  -h, --help     show this help and exit\n"
        "  --version      show the version and exit\n"
        "\n"
        "Environment:\n"
        "  LASERPOWER_PORTS_DIR  folder of links COM1 ... COM25 to serial devices; only these\n"
        "                        are offered then, under numbers that never move\n"
        "\n"
        "The window needs a display: a desktop session, or ssh -X from one; started without\n"
        "one, the program says so and exits with 1.\n";
    std::fputs(text.c_str(), stdout);
}

} // namespace

std::optional<int> answerCommandLine(int argc, char** argv) {
    bool platformNamed = false;
    // The first help or version argument wins: "--version --help" prints only the version. Both
    // return before the display check, so they also work on a machine without one.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            printHelp();
            return EXIT_SUCCESS;
        }
        if (argument == "--version") {
            std::printf("laserpower %s\n", LASERPOWER_VERSION);
            return EXIT_SUCCESS;
        }
        platformNamed = platformNamed || platformOption(argument);
    }
    // Any one of the four is enough to go on; whether the display can really be reached is not
    // tested here.
    if (!platformNamed && !environmentSet("DISPLAY") && !environmentSet("WAYLAND_DISPLAY") &&
        !environmentSet("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "laserpower: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it in a desktop session, or log in with ssh -X to show the window on "
                     "your own screen.\n"
                     "The subcommands need no display: laserpower --help lists them.\n");
        return kExitNoDisplay;
    }
    return std::nullopt;
}

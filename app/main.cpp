// SPDX-License-Identifier: MIT
// Program entry: the application object, the one window, and the message loop.
#include "application.h"
#include "cli_main.h"
#include "clock.h"
#include "command_line.h"
#include "desktop_identity.h"
#include "main_window.h"
#include "qt_dialogs.h"
#include "settings_store.h"
#include "termination_signals.h"

int main(int argc, char** argv) {
    // A subcommand runs without a window, under a core application of its own.
    if (const auto exitCode = runSubcommand(argc, argv)) {
        return *exitCode;
    }
    if (const auto exitCode = answerCommandLine(argc, argv)) {
        return *exitCode;
    }
    GuardedApplication qtApplication(argc, argv);
    setDesktopIdentity(qtApplication);
    QtDialogs dialogs;
    TApplication application(dialogs,
                             defaultApplicationTitle(QCoreApplication::applicationFilePath()));
    qtApplication.setErrorHandler(&application);
    quitOnTerminationSignals();
    SteadyClock clock;
    SettingsStore settings(
        SettingsStore::userFile(QStringLiteral("laserpower"), QStringLiteral("laserpower")));

    application.dispatch([&] { runMainWindow(application, dialogs, clock, settings); });
    return 0;
}

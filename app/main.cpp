// SPDX-License-Identifier: MIT
// Program entry: the application object, the one window, and the message loop.
#include "cli_main.h"
#include "command_line.h"
#include "desktop_identity.h"
#include "form1.h"
#include "qt_dialogs.h"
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

    application.dispatch([&] {
        TForm1 Form1(application, clock, PortMap::fromEnvironment(), &settings);
        dialogs.setOwner(&Form1);
        Form1.FormCreate(&Form1);
        Form1.show();
        QApplication::exec();
    });
    return 0;
}

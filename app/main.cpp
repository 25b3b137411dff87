// SPDX-License-Identifier: MIT
// Program entry: the application object, the one window, and the message loop.
#include "form1.h"
#include "qt_dialogs.h"
#include "termination_signals.h"

int main(int argc, char** argv) {
    GuardedApplication qtApplication(argc, argv);
    QtDialogs dialogs;
    TApplication application(dialogs,
                             defaultApplicationTitle(QCoreApplication::applicationFilePath()));
    qtApplication.setErrorHandler(&application);
    quitOnTerminationSignals();
    SteadyClock clock;

    application.dispatch([&] {
        TForm1 Form1(application, clock, PortMap::fromEnvironment());
        dialogs.setOwner(&Form1);
        Form1.FormCreate(&Form1);
        Form1.show();
        QApplication::exec();
    });
    return 0;
}

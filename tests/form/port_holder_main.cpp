// SPDX-License-Identifier: MIT
// The program as started for real, with the port COM1 of the folder DIR opened as the operator
// would; it prints "open" and runs until it is ended. Tests end it by signals.
// Usage: port_holder DIR
#include "form1.h"
#include "qt_dialogs.h"
#include "termination_signals.h"

#include <cstdio>

int main(int argc, char** argv) {
    GuardedApplication qtApplication(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: port_holder DIR\n");
        return 2;
    }
    QtDialogs dialogs;
    TApplication application(dialogs, QStringLiteral("laserpower"));
    qtApplication.setErrorHandler(&application);
    quitOnTerminationSignals();
    SteadyClock clock;
    TForm1 form(application, clock, PortMap::fromDirectory(QString::fromLocal8Bit(argv[1])));
    form.FormCreate(&form);
    form.ComboBox1->setText(QStringLiteral("COM1"));
    form.BitBtn1->click();
    if (!form.PortHandle.isOpen()) {
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    QApplication::exec();
    return 0;
}

// SPDX-License-Identifier: MIT
// The program's one window, shown until the operator closes it.
#include "main_window.h"

#include "form1.h"
#include "qt_dialogs.h"

void runMainWindow(TApplication& application, QtDialogs& dialogs, Clock& clock,
                   SettingsStore& settings) {
    TForm1 Form1(application, clock, PortMap::fromEnvironment(), &settings);
    dialogs.setOwner(&Form1);
    Form1.FormCreate(&Form1);
    Form1.show();
    QApplication::exec();
}

// SPDX-License-Identifier: MIT
// The program's one window, shown until the operator closes it. Apart from the window's own header,
// so that the entry point compiles without Qt's widget and chart headers.
#pragma once

class Clock;
class QtDialogs;
class SettingsStore;
class TApplication;

// Runs the message loop until the window is closed; the meter's ports come from the environment.
void runMainWindow(TApplication& application, QtDialogs& dialogs, Clock& clock,
                   SettingsStore& settings);

// SPDX-License-Identifier: MIT
// The save dialog's settings, kept between showings, and its modal execution through the seam.
#pragma once

#include "dialogs.h"

class TSaveDialog {
public:
    explicit TSaveDialog(Dialogs& dialogs) : m_dialogs(dialogs) {}

    QString Filter;
    QString Title;
    QString InitialDir;
    QString FileName; // the name confirmed at the last showing that was not cancelled
    bool OverwritePrompt = false;
    int FilterIndex = 1; // the filter pair chosen at the last showing, from 1

    // True when the operator confirmed a name; FileName then holds its full path.
    bool Execute();

private:
    Dialogs& m_dialogs;
};

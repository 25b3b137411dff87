// SPDX-License-Identifier: MIT
// The save dialog's settings, kept between showings, and its modal execution through the seam.
#include "save_dialog.h"

bool TSaveDialog::Execute() {
    const std::optional<QString> chosen =
        m_dialogs.askSaveFileName({Title, Filter, InitialDir, FileName, OverwritePrompt});
    if (!chosen) {
        return false;
    }
    FileName = *chosen;
    return true;
}

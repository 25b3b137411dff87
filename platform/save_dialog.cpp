// SPDX-License-Identifier: MIT
// The save dialog's settings, kept between showings, and its modal execution through the seam.
#include "save_dialog.h"

bool TSaveDialog::Execute() {
    const std::optional<SaveDialogChoice> chosen = m_dialogs.askSaveFileName(
        {Title, Filter, InitialDir, FileName, OverwritePrompt, FilterIndex});
    if (!chosen) {
        return false;
    }
    FileName = chosen->fileName;
    FilterIndex = chosen->filterIndex;
    return true;
}

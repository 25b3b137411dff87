// SPDX-License-Identifier: MIT
// The name a save command writes to: the chosen one, with the extension added when missing.
#pragma once

#include <QString>

// The extension counts as present only when the last four characters are exactly it, case
// included; a name shorter than four characters is compared whole.
QString completedFileName(const QString& chosen, const QString& extension);

// SPDX-License-Identifier: MIT
// The name a save command writes to: the chosen one, with the extension added when missing; and
// which of the two forms of a saved run a name asks for.
#pragma once

#include <QString>

// The extension counts as present only when the last four characters are exactly it, case
// included; a name shorter than four characters is compared whole.
QString completedFileName(const QString& chosen, const QString& extension);

// The data file's extension; any other name is written as CSV with times.
inline const QString kDataFileExtension = QStringLiteral(".txt");

// The name asks for the data file: it ends in kDataFileExtension as completedFileName tells it.
bool namesDataFile(const QString& name);

// SPDX-License-Identifier: MIT
// The name a save command writes to, and the form of saved run a name asks for.
#include "file_name.h"

namespace {

constexpr qsizetype kComparedLength = 4;

} // namespace

QString completedFileName(const QString& chosen, const QString& extension) {
    if (chosen.right(kComparedLength) == extension) {
        return chosen;
    }
    return chosen + extension;
}

bool namesDataFile(const QString& name) {
    return completedFileName(name, kDataFileExtension) == name;
}

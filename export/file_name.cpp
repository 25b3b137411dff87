// SPDX-License-Identifier: MIT
// The name a save command writes to: the chosen one, with the extension added when missing.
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

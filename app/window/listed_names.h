// SPDX-License-Identifier: MIT
// Names listed in a sentence, as the window's messages list ports and channels.
#pragma once

#include <QString>
#include <QStringList>

// "COM1", "COM1 and COM3", "COM1, COM3 and COM4"; `names` is not empty.
inline QString listed(QStringList names) {
    const QString last = names.takeLast();
    return names.isEmpty()
               ? last
               : QStringLiteral("%1 and %2").arg(names.join(QStringLiteral(", ")), last);
}

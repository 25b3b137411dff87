// SPDX-License-Identifier: MIT
// What the chart tells of one recorded point when the pointer rests near it.
#include "point_caption.h"

#include <QLocale>

QString pointCaption(std::int64_t number, double timeSec, double value, PowerUnit unit) {
    // The value is shown with no digit added or dropped; the time to the millisecond.
    return QStringLiteral("Point %1\nTime %2 s\nPower %3 %4")
        .arg(QString::number(number), QString::number(timeSec, 'f', 3),
             QString::number(value, 'g', QLocale::FloatingPointShortest),
             QLatin1String(unitSymbol(unit)));
}

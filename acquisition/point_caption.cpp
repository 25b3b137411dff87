// SPDX-License-Identifier: MIT
// What the chart tells of one recorded point when the pointer rests near it.
#include "point_caption.h"

#include "clock.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

// Builds the four-line caption of a point. The overload for a power reading only supplies the
// quantity and the unit's symbol and hands on to the general one, so the layout is the same for
// both.
QString pointCaption(std::int64_t number, double timeSec, std::int64_t clockMs, double value,
                     PowerUnit unit) {
    return pointCaption(number, timeSec, clockMs, value, QStringLiteral("Power"),
                        QLatin1String(unitSymbol(unit)));
}

QString pointCaption(std::int64_t number, double timeSec, std::int64_t clockMs, double value,
                     const QString& quantity, const QString& unit) {
    // One arg call takes all five texts and fills the markers in a single pass, so a "%" in the
    // unit or a marker inside the quantity is not substituted again.
    return QStringLiteral("Point %1\nTime %2 s\nClock %3\n%4 %5")
        .arg(QString::number(number), QString::number(timeSec, 'f', 3),
             clockMs == kUnknownWallTimeMs ? QStringLiteral("n/a")
                                           : QDateTime::fromMSecsSinceEpoch(clockMs).toString(
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
             quantity,
             std::isfinite(value) ? QString::number(value, 'g', QLocale::FloatingPointShortest) +
                                        QLatin1Char(' ') + unit
                                  : QStringLiteral("n/a"));
}

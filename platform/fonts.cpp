// SPDX-License-Identifier: MIT
// Fonts given by their Windows family and point size, mapped to what a Linux desktop has.
#include "fonts.h"

#include <QStringList>
#include <cmath>

namespace {

QStringList familiesFor(const QString& family) {
    if (family == QStringLiteral("Times New Roman")) {
        return {family, QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")};
    }
    if (family == QStringLiteral("宋体")) {
        return {family, QStringLiteral("SimSun"), QStringLiteral("Liberation Mono"),
                QStringLiteral("DejaVu Sans Mono")};
    }
    // MS Sans Serif and Arial share their widths with Liberation Sans closely enough.
    return {family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
}

} // namespace

QFont vclFont(const QString& family, int points, FontStyle style) {
    QFont font;
    font.setFamilies(familiesFor(family));
    font.setPixelSize(int(std::lround(points * 96.0 / 72.0 - 0.01)));
    font.setBold(style == FontStyle::Bold);
    return font;
}

// SPDX-License-Identifier: MIT
// Fonts given by their Windows family and point size, mapped to what a Linux desktop has.
#pragma once

#include <QFont>
#include <QString>

enum class FontStyle { Regular, Bold };

// Sizes are points at 96 pixels per inch, applied as pixel sizes so the layout does not depend on
// the screen's resolution; families fall back to metric-compatible free fonts.
QFont vclFont(const QString& family, int points, FontStyle style = FontStyle::Regular);

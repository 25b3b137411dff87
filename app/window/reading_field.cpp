// SPDX-License-Identifier: MIT
#include "reading_field.h"

#include "colors.h"
#include "fonts.h"
#include "widget_look.h"

#include <QFontMetrics>

TEdit* newReadingField(QWidget* parent, const QColor& textColour) {
    auto* field = new TEdit(parent);
    field->setFrame(false);
    setFieldColor(field, vcl::clYellow);
    // Filled in its colour it is opaque: a new reading repaints the field, not the chart beneath.
    field->setAutoFillBackground(true);
    setLook(field, vclFont(QStringLiteral("MS Sans Serif"), 10, FontStyle::Bold), textColour);
    return field;
}

int readingFieldWidthFor(const TEdit& field, const QString& text) {
    // A line edit keeps a margin of 2 px on each side of its text, and a pixel for the cursor.
    constexpr int kTextMargins = 2 + 2 + 1;
    return QFontMetrics(field.font()).horizontalAdvance(text) + kTextMargins;
}

// SPDX-License-Identifier: MIT
#include "reading_field.h"

#include "colors.h"
#include "fonts.h"
#include "widget_look.h"

TEdit* newReadingField(QWidget* parent, const QColor& textColour) {
    auto* field = new TEdit(parent);
    field->setFrame(false);
    setFieldColor(field, vcl::clYellow);
    // Filled in its colour it is opaque: a new reading repaints the field, not the chart beneath.
    field->setAutoFillBackground(true);
    setLook(field, vclFont(QStringLiteral("MS Sans Serif"), 10, FontStyle::Bold), textColour);
    return field;
}

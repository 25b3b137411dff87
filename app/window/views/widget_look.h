// SPDX-License-Identifier: MIT
// Small helpers that give the window's components their designed place, colours and fonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

inline void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
}

// Only the component's own background: a panel's colour passes down to its children, and the
// fields among them keep their own white.
inline void setBackground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

inline void setFieldColor(QWidget* field, const QColor& color) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, color);
    field->setPalette(palette);
}

inline void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

inline void setLook(QWidget* widget, const QFont& font, const QColor& textColor) {
    widget->setFont(font);
    setTextColor(widget, textColor);
}

// SPDX-License-Identifier: MIT
// The field on the chart that shows a meter's live reading: bold on yellow, in the colour of the
// meter's trace.
#pragma once

#include "edit.h"

#include <QColor>
#include <QSize>

inline constexpr QSize kReadingFieldSize{109, 22};

TEdit* newReadingField(QWidget* parent, const QColor& textColour);

// The width a reading field needs to show `text` whole.
int readingFieldWidthFor(const TEdit& field, const QString& text);

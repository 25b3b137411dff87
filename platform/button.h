// SPDX-License-Identifier: MIT
// Push buttons with a click event; a disabled button cannot be clicked.
#pragma once

#include "events.h"

#include <QPushButton>

class TButton : public QPushButton {
public:
    TButton(const QString& caption, QWidget* parent);

    TNotifyEvent OnClick;

protected:
    // Enter clicks the focused button as Space does, so the window can be worked from the
    // keyboard alone.
    void keyPressEvent(QKeyEvent* event) override;
};

// A button that may carry a glyph; the window uses none, so it behaves as a plain button.
class TBitBtn : public TButton {
public:
    using TButton::TButton;
};

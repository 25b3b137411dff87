// SPDX-License-Identifier: MIT
// A one-line edit whose change event fires for the operator's typing and, synchronously, for a
// write from code that really changes the text.
#include "edit.h"

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    // textChanged is emitted inside setText, and only when the text differs: the nested handler
    // runs to completion before the write returns, which the settings handlers rely on.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) {
            OnChange(this);
        }
    });
}

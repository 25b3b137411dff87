// SPDX-License-Identifier: MIT
// A one-line edit whose change event fires for the operator's typing and, synchronously, for a
// write from code that really changes the text.
#pragma once

#include "events.h"

#include <QLineEdit>

class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent);

    TNotifyEvent OnChange;
};

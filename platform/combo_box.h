// SPDX-License-Identifier: MIT
// An editable drop-down list whose change event fires only for the operator's choice or typing.
#pragma once

#include "events.h"

#include <QComboBox>

class TComboBox : public QComboBox {
public:
    explicit TComboBox(QWidget* parent);

    // The selected entry, -1 when the typed text matches none. Setting it from code raises no
    // change event.
    int ItemIndex() const { return m_itemIndex; }
    void setItemIndex(int index);

    QString Text() const { return currentText(); }
    void setText(const QString& text) { setEditText(text); }

    // Empties the list and the edit field.
    void Clear();

    TNotifyEvent OnChange;

private:
    void raiseChange();

    int m_itemIndex = -1;
};

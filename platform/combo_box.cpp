// SPDX-License-Identifier: MIT
// An editable drop-down list whose change event fires only for the operator's choice or typing.
#include "combo_box.h"

#include <QLineEdit>

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_itemIndex = index;
        raiseChange();
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_itemIndex = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        raiseChange();
    });
}

void TComboBox::setItemIndex(int index) {
    m_itemIndex = index;
    setCurrentIndex(index);
}

void TComboBox::Clear() {
    clear();
    clearEditText();
    m_itemIndex = -1;
}

void TComboBox::raiseChange() {
    if (OnChange) {
        OnChange(this);
    }
}

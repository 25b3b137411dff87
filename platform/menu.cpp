// SPDX-License-Identifier: MIT
// The main menu: entries with captions, enabled states and click events.
#include "menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

TMenuItem::TMenuItem(const QString& caption, QObject* parent)
    : QObject(parent), m_action(new QAction(caption, this)) {
    connect(m_action, &QAction::triggered, this, [this] {
        if (OnClick) {
            OnClick(this);
        }
    });
}

QString TMenuItem::Caption() const {
    return m_action->text();
}

void TMenuItem::setCaption(const QString& caption) {
    m_action->setText(caption);
}

bool TMenuItem::Enabled() const {
    return m_action->isEnabled();
}

void TMenuItem::setEnabled(bool enabled) {
    m_action->setEnabled(enabled);
}

void TMenuItem::setShortCut(const QKeySequence& keys) {
    m_action->setShortcut(keys);
}

void TMenuItem::Click() {
    m_action->trigger();
}

TMenuItem* TMenuItem::addItem(const QString& caption) {
    if (!m_submenu) {
        m_submenu = new QMenu();
        connect(this, &QObject::destroyed, m_submenu, &QObject::deleteLater);
        m_action->setMenu(m_submenu);
    }
    auto* item = new TMenuItem(caption, this);
    m_submenu->addAction(item->action());
    m_items.push_back(item);
    return item;
}

void TMenuItem::removeItems() {
    if (!m_submenu) {
        return;
    }
    // The entries are kept by hand: without a meta-object of its own, a TMenuItem cannot be told
    // from its own QAction among its children.
    for (TMenuItem* item : m_items) {
        m_submenu->removeAction(item->action());
        item->setParent(nullptr);
        item->deleteLater();
    }
    m_items.clear();
}

TMainMenu::TMainMenu(QObject* parent) : QObject(parent), m_bar(new QMenuBar()) {}

TMenuItem* TMainMenu::addItem(const QString& caption) {
    auto* item = new TMenuItem(caption, this);
    m_bar->addAction(item->action());
    return item;
}

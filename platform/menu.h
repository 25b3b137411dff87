// SPDX-License-Identifier: MIT
// The main menu: entries with captions ("&" marks the access key), enabled states and click
// events; an entry with children opens a submenu.
#pragma once

#include "events.h"

#include <QObject>
#include <vector>

class QAction;
class QKeySequence;
class QMenu;
class QMenuBar;

class TMenuItem : public QObject {
public:
    TMenuItem(const QString& caption, QObject* parent);

    QString Caption() const;
    void setCaption(const QString& caption);
    bool Enabled() const;
    void setEnabled(bool enabled);
    // The key that chooses the entry while its window is active.
    void setShortCut(const QKeySequence& keys);

    // Chooses the entry as the operator would: nothing happens while it is disabled.
    void Click();

    TMenuItem* addItem(const QString& caption);
    // Takes every entry off its submenu; they go once the event that asked is over, so that an
    // entry may ask it of its own click.
    void removeItems();
    QAction* action() const { return m_action; }

    TNotifyEvent OnClick;

private:
    QAction* m_action;
    QMenu* m_submenu = nullptr;
    std::vector<TMenuItem*> m_items;
};

class TMainMenu : public QObject {
public:
    explicit TMainMenu(QObject* parent);

    TMenuItem* addItem(const QString& caption);
    QMenuBar* bar() const { return m_bar; }

private:
    QMenuBar* m_bar;
};

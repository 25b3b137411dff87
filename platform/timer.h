// SPDX-License-Identifier: MIT
// A timer with an enabled state and an interval; changing the interval of a running timer
// restarts its period. Its ticks go on while a modal box runs its own loop.
#pragma once

#include "events.h"

#include <QTimer>

class TTimer : public QObject {
public:
    explicit TTimer(QObject* parent);

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int Interval() const { return m_timer.interval(); }
    // Milliseconds to the next tick; -1 while disabled.
    int RemainingMs() const { return m_timer.remainingTime(); }
    void setInterval(int milliseconds);

    TNotifyEvent OnTimer;

private:
    QTimer m_timer;
    bool m_enabled = false;
};

// SPDX-License-Identifier: MIT
// A timer with an enabled state and an interval; changing the interval restarts its period.
#include "timer.h"

TTimer::TTimer(QObject* parent) : QObject(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (OnTimer) {
            OnTimer(this);
        }
    });
}

void TTimer::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (enabled) {
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

void TTimer::setInterval(int milliseconds) {
    m_timer.setInterval(milliseconds);
    if (m_enabled) {
        m_timer.start();
    }
}

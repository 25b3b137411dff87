// SPDX-License-Identifier: MIT
// A benchmark's waits on its own event loop, so that the sockets and processes it follows are
// served meanwhile.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

// Runs the event loop until `done`, at most `limitMs`; whether it was done.
inline bool runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    // Woken this often at least, so that the limit is kept while nothing else happens.
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (elapsed.elapsed() >= limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// SPDX-License-Identifier: MIT
// An application that times every event it dispatches from its loop, for a benchmark of the
// window's time away from its event loop. Timing the dispatches rather than a timer's lateness,
// and leaving out the time the thread waited for a processor other programs held (as the kernel
// counts it in the thread's schedstat), keeps a busy machine out of the figure; the time the
// thread itself blocks, on a port or a file, stays in.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

class TimedApplication final : public QApplication {
public:
    TimedApplication(int& argc, char** argv)
        : QApplication(argc, argv), m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY)) {}
    ~TimedApplication() override {
        if (m_schedstat >= 0) {
            ::close(m_schedstat);
        }
    }
    TimedApplication(const TimedApplication&) = delete;
    TimedApplication& operator=(const TimedApplication&) = delete;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const qint64 waitedBefore = waitedNs();
        QElapsedTimer dispatch;
        dispatch.start();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 elapsed = dispatch.nsecsElapsed();
        // Only a dispatch that may be the longest is worth a second look at the wait.
        if (elapsed > m_longestNs) {
            m_longestNs = std::max(m_longestNs, elapsed - (waitedNs() - waitedBefore));
        }
        return handled;
    }

    // The longest dispatch while the event loop runs for the given time.
    double longestDispatchMs(int seconds) {
        m_longestNs = 0;
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        return double(m_longestNs) / 1e6;
    }

private:
    // Nanoseconds this thread has waited on a run queue so far: schedstat's second field. Nothing
    // is left out where the kernel does not keep it.
    qint64 waitedNs() const {
        char text[96];
        const ssize_t size = m_schedstat < 0 ? -1 : ::pread(m_schedstat, text, sizeof text - 1, 0);
        if (size <= 0) {
            return 0;
        }
        text[size] = '\0';
        long long running = 0;
        long long waited = 0;
        return std::sscanf(text, "%lld %lld", &running, &waited) == 2 ? waited : 0;
    }

    int m_depth = 0;
    qint64 m_longestNs = 0;
    int m_schedstat;
};

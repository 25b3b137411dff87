// SPDX-License-Identifier: MIT
// Looks for the laserpower that serves a device without waiting on it: each socket such a holder
// may serve on is joined in turn until one says hello, all with the event loop.
#pragma once

#include "meter_socket_path.h"
#include "shared_meter.h"

#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class HolderSearch {
public:
    enum class State : std::uint8_t { Searching, Found, NoneFound };

    // Starts at once; sockets that nobody serves are passed over before the constructor returns.
    // `settled` is told when the search ends later than that, from the event loop; it may destroy
    // the search.
    HolderSearch(
        const QString& devicePath, int portNumber, std::string requesterName,
        std::chrono::milliseconds helloWait, JoinPurpose purpose, const QString& systemFolder,
        std::function<void()> settled = [] {});

    State state() const { return m_state; }
    // "laserpower watch (process 4242)" once found; empty otherwise.
    std::string holderName() const;
    // The holder found, joined; nothing otherwise.
    std::unique_ptr<SharedMeter> take();

private:
    void step();

    int m_portNumber;
    std::string m_requesterName;
    std::chrono::milliseconds m_helloWait;
    JoinPurpose m_purpose;
    QStringList m_paths;
    std::unique_ptr<SharedMeter> m_candidate;
    State m_state = State::Searching;
    std::function<void()> m_settled;
    // Steps after a candidate settles, outside the candidate's own socket signals.
    QTimer m_next;
};

// The laserpower that serves a meter, and the socket it serves it on.
struct MeterHolder {
    std::string name; // "laserpower watch (process 4242)"
    // Its program and process apart, as its hello tells them; empty and 0 where it does not.
    std::string program;
    std::int64_t process = 0;
    QString socketPath;
};

// Blocks until the search for the holder of `devicePath` ends: for the command line, which has no
// window to keep answering. Nothing when none serves it.
std::optional<MeterHolder> meterHolder(const QString& devicePath,
                                       const QString& systemFolder = kSystemMeterSocketFolder);

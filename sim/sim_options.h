// SPDX-License-Identifier: MIT
// How a simulated meter behaves: its unit, the light on its sensor, and the faults it can show.
#pragma once

#include <chrono>
#include <functional>

enum class SimUnit { Milliwatt, Watt };

// Faults of a meter or its cable, as the program on the other end of the line sees them.
enum class SimFault {
    None,
    Silent,      // takes commands, never answers
    Garbage,     // answers with bytes that are no number
    Late,        // answers, but only after the program's read has given up
    OverLong,    // answers with more bytes than one read takes
    NulBytes,    // a NUL byte inside the answer
    OutOfWindow, // power answers far outside any real reading
    HangUp,      // the device vanishes, as an unplugged USB adapter does
};

using SimClock = std::function<std::chrono::steady_clock::time_point()>;

// Powers are in the meter's unit (mW or W); noise is the standard deviation of each reading.
struct SimOptions {
    SimUnit unit = SimUnit::Milliwatt;
    double laserPower = 200.0;
    double darkPower = 0.8;
    double noise = 0.3;
    double driftPerMinute = 0.5;
    unsigned seed = 1;
    SimClock clock = [] { return std::chrono::steady_clock::now(); };

    // The same light on the sensor, expressed in the given unit.
    static SimOptions forUnit(SimUnit unit);
    // No noise and no drift: every answer can be predicted to the last digit.
    static SimOptions deterministic(SimUnit unit = SimUnit::Milliwatt);
};

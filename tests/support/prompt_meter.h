// SPDX-License-Identifier: MIT
// Completing a read of the simulated meter as a prompt meter's: the read's time-outs are real
// time, so the simulator is waited for first, and a loaded machine that kept its thread from the
// processor does not turn its reply into a late one.
#pragma once

#include "meter_simulator.h"
#include "serial_link.h"

#include <chrono>

// Far beyond any reply's time on a loaded machine; only a fault of the test's waits this long.
inline constexpr std::chrono::seconds kSimulatorWait{2};

inline void completeReadOf(SerialLink& port, const MeterSimulator& meter) {
    meter.waitForBytesReceived(port.bytesWritten(), kSimulatorWait);
    port.completePendingRead();
    // A reply may send the next query at once: the meter answers it before the test goes on.
    meter.waitForBytesReceived(port.bytesWritten(), kSimulatorWait);
}

// SPDX-License-Identifier: MIT
// Bytes left on the line by an earlier answer are never read as the meter's status: a W meter
// stays a W meter after a late reply and after noise that came before the port was opened.
#include "session_reports.h"

#include <thread>

namespace stale_bytes_test {
namespace {

using namespace std::chrono_literals;

class StaleBytes : public SessionReports {
protected:
    StaleBytes() : SessionReports(SimOptions::deterministic(SimUnit::Watt)) {}

    void expectAWattReading() {
        EXPECT_EQ(session.unit(), PowerUnit::Watt);
        EXPECT_FALSE(lost());
        EXPECT_FALSE(accepted.empty());
        EXPECT_EQ(reports.back(), "accepted 0.2008");
    }
};

TEST_F(StaleBytes, ALatePowerReplyIsNotTakenForTheAnswerToTheProbe) {
    open();
    tick(4);
    expectAWattReading();

    meter.setFault(SimFault::Silent);
    tick(4);
    // The third power query unanswered in time: its answer comes after the read has given up.
    meter.setFault(SimFault::Late);
    tick(2);
    ASSERT_TRUE(lost());
    meter.setFault(SimFault::None);
    // The late answer (a W reading, " 0.2..." read as a status would mean mW) lands on the line.
    std::this_thread::sleep_for(300ms);

    untilAReading(2s);
    expectAWattReading();
}

TEST_F(StaleBytes, NoiseBeforeThePortIsOpenedIsNotTakenForTheStatus) {
    meter.sendRaw(" 0.2008");
    open();
    tick(4);
    expectAWattReading();
}

} // namespace
} // namespace stale_bytes_test

// SPDX-License-Identifier: MIT
// A meter or cable misbehaving: the cycle neither hangs nor takes a damaged reply for a reading
// the meter did not give, and a reply that comes in pieces is read as it comes.
#include "session_reports.h"

#include <QElapsedTimer>

namespace damaged_replies_test {
namespace {

using namespace std::chrono_literals;

class DamagedReplies : public SessionReports {
protected:
    void SetUp() override {
        open();
        tick(4);
        ASSERT_EQ(accepted, std::vector<double>({200.8}));
    }

    // Ticks as the timer would, and no longer than the read time-out allows.
    void boundedTicks(int count) {
        QElapsedTimer elapsed;
        elapsed.start();
        tick(count);
        EXPECT_LT(elapsed.elapsed(), count * 400) << "a tick is bounded by the read time-out";
    }
};

TEST_F(DamagedReplies, AnUnpluggedAdapterIsALostMeterNotAHang) {
    meter.setFault(SimFault::HangUp);
    boundedTicks(20);
    EXPECT_FALSE(session.port().isOpen()) << "the vanished device is closed";
    EXPECT_EQ(session.linkState(), MeterSession::LinkState::Unplugged);
    EXPECT_EQ(accepted.size(), 1u);
}

TEST_F(DamagedReplies, NeverPutAReadingOutsideTheWindow) {
    // Garbage, over-long, NUL-cut and late replies each make readings the meter did not mean,
    // or none; whatever is accepted is still inside the window.
    for (SimFault fault :
         {SimFault::Garbage, SimFault::OverLong, SimFault::NulBytes, SimFault::Late}) {
        meter.setFault(fault);
        boundedTicks(12);
    }
    for (double reading : accepted) {
        EXPECT_GE(reading, -100.0);
        EXPECT_LE(reading, 9999.0);
    }
}

TEST_F(DamagedReplies, AReplySplitAcrossReadsIsReadAsItComes) {
    meter.setFault(SimFault::Silent);
    tick(); // "?pw%" out
    meter.sendRaw("13.");
    tick(); // takes "13." before the rest comes
    EXPECT_EQ(session.power(), 13.0);
    tick();
    meter.sendRaw("5");
    tick();
    EXPECT_EQ(session.power(), 5.0);
    EXPECT_EQ(accepted, std::vector<double>({200.8, 13.0, 5.0}));
}

} // namespace
} // namespace damaged_replies_test

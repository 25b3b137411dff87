// SPDX-License-Identifier: MIT
// Opening the serial line on a thread of its own, as a program taking a meter over does.
#include "meter_simulator.h"
#include "serial_link.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace background_open_test {
namespace {

using Result = PortAccess::Result;

// Opens a simulated meter's port through the link without blocking the caller: the result arrives
// in a callback that runs on the test's event loop, not inside the opening call. The callbacks
// store it in one shared optional, so an empty optional means nothing was delivered. Each test
// starts an open, spins the loop until the optional fills or time runs out, then checks the link
// and, in some cases, probes the device. A close or a second open made before delivery must cancel
// the pending result.
class BackgroundOpen : public testing::Test {
protected:
    // Runs the event loop until `done` holds, for at most a second.
    static void runEventsUntil(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        // Each pass spins a nested loop for about 5 ms so that callbacks queued for this thread
        // can run.
        while (!done() && waited.elapsed() < 1000) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    QString device() const { return QString::fromStdString(meter.devicePath()); }

    // Declared before the link, so the link is destroyed first, while the simulated device still
    // exists.
    MeterSimulator meter{SimOptions::deterministic()};
    SerialLink link;
    std::optional<PortAccess> told;
};

TEST_F(BackgroundOpen, IsToldOnTheEventLoopAndTheLineThenReadsAsOpenedInPlace) {
    link.openInBackground(device(), [this](const PortAccess& access) { told = access; });
    EXPECT_FALSE(told.has_value()) << "told before the event loop ran";
    runEventsUntil([this] { return told.has_value(); });
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->result, Result::Free);
    ASSERT_TRUE(link.isOpen());
    EXPECT_EQ(SerialLink::probe(device()).result, Result::Busy) << "held as any open port is";

    // The event loop's notifier moved with the port: a reply read without blocking arrives.
    std::optional<std::string> reply;
    link.write("?pw%");
    link.startRead([&reply](const std::string& received) { reply = received; });
    runEventsUntil([&reply] { return reply.has_value(); });
    EXPECT_EQ(reply, std::optional<std::string>("200.80"));
}

TEST_F(BackgroundOpen, ACloseOrAnotherOpenBeforeItIsToldDropsItAndLeavesThePortFree) {
    link.openInBackground(device(), [this](const PortAccess& access) { told = access; });
    link.close();
    // This predicate never holds, so events run for the whole second and a late callback would
    // show up.
    runEventsUntil([] { return false; });
    EXPECT_FALSE(told.has_value());
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(SerialLink::probe(device()).result, Result::Free);

    link.openInBackground(device(), [this](const PortAccess& access) { told = access; });
    EXPECT_EQ(link.open(device()).result, Result::Free);
    runEventsUntil([] { return false; });
    EXPECT_FALSE(told.has_value()) << "the open in place took over";
    EXPECT_TRUE(link.isOpen());
}

TEST_F(BackgroundOpen, APortAnotherHoldsIsToldBusy) {
    SerialLink other;
    ASSERT_EQ(other.open(device()).result, Result::Free);
    link.openInBackground(device(), [this](const PortAccess& access) { told = access; });
    runEventsUntil([this] { return told.has_value(); });
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->result, Result::Busy);
    EXPECT_FALSE(link.isOpen());
}

} // namespace
} // namespace background_open_test

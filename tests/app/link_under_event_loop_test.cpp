// SPDX-License-Identifier: MIT
// The polling cycle under the real event loop and its real timer: an error box raised inside a
// tick lets the ticks go on, and a vanished device costs no processor time.
#include "meter_form.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <ctime>

namespace link_under_event_loop_test {
namespace {

using namespace std::chrono_literals;

class LinkUnderEventLoop : public MeterForm {
protected:
    // The real clock, so the cycle's once-a-second attempts happen as they would.
    void SetUp() override {
        form = std::make_unique<TForm1>(application, m_steadyClock,
                                        PortMap::fromDirectory(portsDir.path()));
        form->FormCreate(form.get());
        connect();
    }
    void TearDown() override { form.reset(); }

    static void runEventLoopFor(std::chrono::milliseconds duration) {
        QEventLoop loop;
        QTimer::singleShot(duration, &loop, &QEventLoop::quit);
        loop.exec();
    }

    static std::chrono::nanoseconds threadCpuTime() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }

    SteadyClock m_steadyClock;
};

TEST_F(LinkUnderEventLoop, TicksGoOnWhileAnErrorBoxRaisedInATickIsOpen) {
    // A reading of 0 with no offsets makes the power calibration's gain incomputable.
    meter.scriptReply("?pw%", "0.0");
    std::size_t queriesWhileOpen = 0;
    dialogs.whileErrorOpen = [&] {
        const std::size_t before = meter.commands().size();
        runEventLoopFor(1500ms); // the operator reads the box
        queriesWhileOpen = meter.commands().size() - before;
    };
    form->Button3Click(nullptr);

    QElapsedTimer waited;
    waited.start();
    while (dialogs.errors().isEmpty() && waited.elapsed() < 10'000) {
        runEventLoopFor(50ms);
    }
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_GE(queriesWhileOpen, 2u) << "the meter was polled while the box was open";
}

TEST_F(LinkUnderEventLoop, AVanishedDeviceIsClosedAndCostsNoProcessorTime) {
    runEventLoopFor(1000ms);
    ASSERT_TRUE(form->Edit3->text().startsWith(" P="));
    meter.setFault(SimFault::HangUp);
    runEventLoopFor(500ms);
    ASSERT_FALSE(portHeldOpen(*form));
    ASSERT_EQ(form->Edit3->text(), " No Connection ");

    const auto cpuBefore = threadCpuTime();
    runEventLoopFor(2000ms);
    const auto cpu = threadCpuTime() - cpuBefore;
    // Looking for the device about once a second costs microseconds; a retry loop would take
    // the whole 2 s. The bound is generous for a shared machine.
    EXPECT_LT(cpu, 200ms) << std::chrono::duration<double>(cpu).count() << " s of CPU in 2 s";
}

} // namespace
} // namespace link_under_event_loop_test

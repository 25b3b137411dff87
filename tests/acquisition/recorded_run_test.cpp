// SPDX-License-Identifier: MIT
// A whole run recorded without a window, by the meter session and the run recorder alone, against
// the simulated meter on a pseudo-terminal: a gain calibration on the way, an outage in the
// middle, and the run ending on time.
#include "fake_clock.h"
#include "gain_calibration.h"
#include "meter_session.h"
#include "meter_simulator.h"
#include "prompt_meter.h"
#include "run_recorder.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace recorded_run_test {
namespace {

using namespace std::chrono_literals;

// The fixture listens to both the session and the recorder and is the link between them: readings
// the session accepts are handed to the recorder, and a calibration reading is answered with a new
// gain command. All of them share one fake clock, so the run's time moves only when runFor moves
// it.
class RecordedRun : public testing::Test,
                    private MeterSession::Listener,
                    private RunRecorder::Listener {
protected:
    RecordedRun() { meter.linkAs(portsDir.path().toStdString(), 1); }

    // Ticks as the running timer would for the given time of the injected clock.
    void runFor(std::chrono::milliseconds duration) {
        // Nothing waits for the duration; the clock is pushed on by one tick interval per pass.
        // The interval is asked for anew each time, so a change of pace takes effect in the middle
        // of a run.
        for (auto passed = 0ms; passed < duration; passed += session.tickInterval()) {
            clock.advance(session.tickInterval());
            // The order matters: the read is completed first, so that the link state passed on
            // already reflects this exchange, and only then does the recorder act on its schedule.
            if (session.tick()) {
                completeReadOf(session.port(), meter);
                recorder.setMeterAnswering(0, session.linkState() ==
                                                  MeterSession::LinkState::Answering);
                recorder.followSchedule();
            }
        }
    }

    std::vector<double> pointTimes() const {
        const auto times = recorder.points().timesSec();
        return {times.begin(), times.end()};
    }

    // The members' order is part of the setup. The session is built from the clock and the
    // directory's path, and the recorder from the clock, so those must come first; destruction
    // runs in reverse and takes the users down before what they refer to.
    QTemporaryDir portsDir;
    MeterSimulator meter{SimOptions::deterministic()};
    FakeClock clock;
    MeterSession session{clock, PortMap::fromDirectory(portsDir.path()), *this};
    RunRecorder recorder{clock, *this};
    std::vector<std::string> linkStates;
    std::vector<std::string> gainCommands;
    int runsEnded = 0;

private:
    void unitKnown(PowerUnit) override {}
    void powerReplied(double) override {}
    void readingAccepted(double power) override { recorder.takeReading(power, clock.wallTimeMs()); }
    void panelGainRead(double) override {}
    void panelZeroOffsetRead(double) override {}
    // The new gain is worked out from the coefficients the session holds at this moment, against a
    // reference of 200, and goes back to the meter from within the callback.
    void gainCalibrationReading(double power) override {
        const GainCalibration calibration = calibrateGain({.referencePower = 200.0,
                                                           .reading = power,
                                                           .cala = session.cala(),
                                                           .calb = session.calb(),
                                                           .offset = session.offset(),
                                                           .unit = session.unit()});
        session.sendCommand(calibration.command);
        gainCommands.push_back(calibration.command);
    }
    void zeroCalibrationReading(double) override {}
    void parametersStored(const std::optional<std::string>&) override {}
    void linkStateChanged(MeterSession::LinkState state) override {
        // Any state other than Answering is noted as lost.
        linkStates.push_back(state == MeterSession::LinkState::Answering ? "answering" : "lost");
    }
    void paceChanged(std::chrono::milliseconds) override {}
    // Rethrowing keeps a session error from being swallowed by this listener.
    void failed(std::exception_ptr error) override { std::rethrow_exception(error); }
    void pointRecorded() override {}
    void runEnded() override { ++runsEnded; }
    void pointsLeftChanged() override {}
};

TEST_F(RecordedRun, GoesOnAcrossAnOutageAndACalibrationAndEndsOnTime) {
    ASSERT_EQ(session.open(1).access.result, PortAccess::Result::Free);
    runFor(400ms); // the status
    // The buffer is obtained before the start and then moved into the recorder, so both calls must
    // be given the same settings.
    std::optional<RunBuffer> buffer = RunRecorder::bufferFor({1, 12});
    ASSERT_TRUE(buffer);
    recorder.start({1, 12}, std::move(*buffer));
    // The calibration begins after the recorder, so the gain changes while points are being taken.
    session.startGainCalibration();

    runFor(4s);
    // 200 / 200.8 is 0.99602, which the command carries as 0996.
    EXPECT_EQ(gainCommands, std::vector<std::string>({"cala=0996%"})) << "200 / 200.8";
    EXPECT_NEAR(meter.cala(), 0.996, 1e-12);

    meter.setFault(SimFault::Silent);
    runFor(4s);
    meter.setFault(SimFault::None);
    // The three stretches make 13 s from the start, enough for the run to end by its own schedule;
    // the test never stops it.
    runFor(5s);

    // The list covers the whole test, so the first contact after opening is expected to bring no
    // state change.
    EXPECT_EQ(linkStates, std::vector<std::string>({"lost", "answering"}));
    EXPECT_EQ(recorder.state(), RunState::Stopped) << "the run ended on its time";
    EXPECT_EQ(runsEnded, 1);
    const std::vector<double> times = pointTimes();
    ASSERT_GE(times.size(), 6u);
    EXPECT_LT(times.size(), 12u) << "the points due while the meter was lost are missing";
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Exact equality is meant: a point carries the whole second it was due, not the moment its
        // reading came in.
        EXPECT_EQ(times[i], std::floor(times[i])) << "point " << i << " at its due second";
        if (i > 0) {
            EXPECT_GT(times[i], times[i - 1]);
        }
    }
    // Neighbouring points are normally one second apart, so a step of 2.0 or more means at least
    // one is missing.
    const auto gap = std::adjacent_find(times.begin(), times.end(),
                                        [](double a, double b) { return b - a >= 2.0; });
    EXPECT_NE(gap, times.end()) << "the outage shows as a gap in the times";
    // With the new gain 200.8 becomes 200.8 × 0.996 = 199.9968, within the tolerance; the old gain
    // would miss by 0.8.
    EXPECT_NEAR(recorder.points().values().back(), 200.0, 0.05) << "read with the new gain";
}

} // namespace
} // namespace recorded_run_test

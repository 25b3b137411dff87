// SPDX-License-Identifier: MIT
// What the window shows while the meter is lost and once it comes back by itself: silence, a
// reading outside the window, a device that is removed and linked again, and calibrations that
// complete afterwards.
#include "meter_form.h"

#include <functional>

namespace link_recovery_test {
namespace {

using namespace std::chrono_literals;

using Strings = std::vector<std::string>;

class LinkRecovery : public MeterForm {
protected:
    void SetUp() override {
        connect();
        passStatus();
        readingsFor(2s);
        ASSERT_EQ(form->Edit3->text(), " P=200.8mW");
    }

    // Ticks as the running timer would for the given time of the injected clock.
    void readingsFor(std::chrono::milliseconds duration) {
        for (auto passed = 0ms; passed < duration; passed += 200ms) {
            clock.advance(200ms);
            tick();
        }
    }

    // Ticks until the reading field shows a reading again, at most for `limit`; how long it took.
    std::chrono::milliseconds untilAReadingShows(std::chrono::milliseconds limit = 10s) {
        auto passed = 0ms;
        while (passed < limit && !form->Edit3->text().startsWith(" P=")) {
            clock.advance(200ms);
            tick();
            passed += 200ms;
        }
        return passed;
    }

    void expectLost() {
        EXPECT_EQ(form->Edit3->text(), " No Connection ");
        EXPECT_TRUE(form->meterBench().ticking(0)) << "the cycle goes on while the meter is lost";
    }
};

struct LossCause {
    const char* name;
    std::function<void(MeterSimulator&)> lose;
    std::function<void(MeterSimulator&)> comeBack;
};

TEST_F(LinkRecovery, ALostMeterShowsNoConnectionUntilItResumesByItself) {
    const LossCause causes[] = {
        {"silence", [](MeterSimulator& m) { m.setFault(SimFault::Silent); },
         [](MeterSimulator& m) { m.setFault(SimFault::None); }},
        {"a reading outside the window", [](MeterSimulator& m) { m.scriptReply("?pw%", "99999"); },
         [](MeterSimulator& m) { m.clearScriptedReplies(); }},
    };
    for (const LossCause& cause : causes) {
        SCOPED_TRACE(cause.name);
        cause.lose(meter);
        readingsFor(2s);
        expectLost();
        readingsFor(4s);
        expectLost();

        cause.comeBack(meter);
        EXPECT_LE(untilAReadingShows(), 1200ms);
        EXPECT_EQ(form->Edit3->text(), " P=200.8mW");
        readingsFor(2s);
        EXPECT_EQ(form->Edit3->text(), " P=200.8mW") << "readings go on at the normal cadence";
    }
    EXPECT_TRUE(dialogs.shown.empty()) << "losing the meter is shown in the status field only";
}

TEST_F(LinkRecovery, AnUnpluggedDeviceShowsTheUnitOfTheMeterPluggedInAgain) {
    // The line hangs up, as when a USB adapter is pulled; its link goes with it. A meter with
    // another unit is plugged in and linked as the same port.
    meter.setFault(SimFault::HangUp);
    std::filesystem::remove(portsDir.filePath("COM1").toStdString());
    readingsFor(3s);
    expectLost();

    MeterSimulator replugged(SimOptions::deterministic(SimUnit::Watt));
    replugged.linkAs(portsDir.path().toStdString(), 1);
    EXPECT_LE(untilAReadingShows(), 1200ms);
    EXPECT_EQ(form->Edit3->text().right(1), "W") << "the unit of the meter now plugged in";
    EXPECT_EQ(form->Chart1->yAxis->label().trimmed(), "Watt");
}

TEST_F(LinkRecovery, APanelRefreshOutWhenTheDeviceVanishesIsShownAfterwards) {
    form->Calibration1Click(nullptr);
    tick(); // "?cala%" out for the panel
    meter.setFault(SimFault::HangUp);
    readingsFor(2s);
    expectLost();

    MeterSimulator replugged(SimOptions::deterministic());
    replugged.linkAs(portsDir.path().toStdString(), 1);
    untilAReadingShows();
    readingsFor(2s);
    EXPECT_EQ(form->Edit5->text(), "cala=1000%");
}

TEST_F(LinkRecovery, CalibrationsUnderWayCompleteOnTheFirstReadingAfterTheMeterIsBack) {
    meter.scriptReply("?pw%", "190");
    form->Button3Click(nullptr); // PCal with the reference 200
    // Through the gain, zero-offset and offset queries up to the final power query.
    tick(6);
    ASSERT_EQ(portMeter(*form).held()->session().calState(), GainCalibrationStage::AwaitReading);
    // Silent before the last reading's query goes out, so the meter cannot answer it first.
    meter.setFault(SimFault::Silent);
    tick(); // "?pw%" out
    readingsFor(3s);
    expectLost();
    meter.clearReceived();
    form->Button2Click(nullptr); // Pzero while lost still clears the meter's zero offset
    EXPECT_EQ(takeCommands(2), Strings({"deloft%", "calb=+0000%"}));
    readingsFor(4s);
    EXPECT_EQ(meter.commands(), Strings(meter.commands().size(), "?ST%"))
        << "no gain or zero-offset command while the meter is lost";

    meter.setFault(SimFault::None);
    meter.clearReceived();
    untilAReadingShows(20s);
    const Strings commands = takeCommands(4);
    ASSERT_EQ(commands.size(), 4u) << testing::PrintToString(commands);
    EXPECT_EQ(commands[0], "?ST%");
    EXPECT_EQ(commands[1], "?pw%");
    EXPECT_EQ(commands[2], "cala=1053%");
    EXPECT_EQ(commands[3], "calb=-1900%");
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_EQ(form->meterBench().tickInterval(0).count(), 200);
}

} // namespace
} // namespace link_recovery_test

// SPDX-License-Identifier: MIT
// A meter that is lost comes back with no operator action: silence, a reading outside the
// window, a hung-up line, a device that is removed and linked again, and an adapter that returns
// under another device name. While lost only the status query goes out.
#include "meter_form.h"

#include <QFile>
#include <functional>

using namespace std::chrono_literals;

namespace {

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
        EXPECT_TRUE(form->Reading_Timer->Enabled()) << "the cycle goes on while the meter is lost";
    }

    // A second meter on its own pty, to stand for the device that comes back.
    std::unique_ptr<MeterSimulator> meterBack() {
        return std::make_unique<MeterSimulator>(SimOptions::deterministic());
    }
};

struct LossCause {
    const char* name;
    std::function<void(MeterSimulator&)> lose;
    std::function<void(MeterSimulator&)> comeBack;
    // A meter that answers the probe is tried with one power query after each answer.
    Strings sentWhileLost;
};

} // namespace

TEST_F(LinkRecovery, ALostMeterIsProbedOnlyWithTheStatusQueryAndResumesByItself) {
    const LossCause causes[] = {
        {"silence", [](MeterSimulator& m) { m.setFault(SimFault::Silent); },
         [](MeterSimulator& m) { m.setFault(SimFault::None); }, Strings{"?ST%"}},
        {"a reading outside the window", [](MeterSimulator& m) { m.scriptReply("?pw%", "99999"); },
         [](MeterSimulator& m) { m.clearScriptedReplies(); }, Strings{"?ST%", "?pw%"}},
    };
    for (const LossCause& cause : causes) {
        SCOPED_TRACE(cause.name);
        cause.lose(meter);
        readingsFor(2s);
        expectLost();
        meter.clearReceived();
        readingsFor(4s);
        const Strings sent = meter.commands();
        EXPECT_GE(std::count(sent.begin(), sent.end(), "?ST%"), 4) << "about one probe a second";
        EXPECT_LE(std::count(sent.begin(), sent.end(), "?ST%"), 6);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i], cause.sentWhileLost[i % cause.sentWhileLost.size()]) << i;
        }

        cause.comeBack(meter);
        EXPECT_LE(untilAReadingShows(), 1200ms);
        EXPECT_EQ(form->Edit3->text(), " P=200.8mW");
        EXPECT_EQ(meter.commands().back(), "?pw%");
        readingsFor(2s);
        EXPECT_EQ(form->Edit3->text(), " P=200.8mW") << "readings go on at the normal cadence";
    }
    EXPECT_TRUE(dialogs.shown.empty()) << "losing the meter is shown in the status field only";
}

TEST_F(LinkRecovery, AnUnpluggedDeviceIsClosedAndReopenedWhenItIsLinkedAgain) {
    // The line hangs up, as when a USB adapter is pulled; its link goes with it. A meter with
    // another unit is plugged in and linked as the same port.
    meter.setFault(SimFault::HangUp);
    std::filesystem::remove(portsDir.filePath("COM1").toStdString());
    readingsFor(3s);
    expectLost();
    EXPECT_FALSE(form->Session.port().isOpen()) << "a vanished device is closed at once";

    MeterSimulator replugged(SimOptions::deterministic(SimUnit::Watt));
    replugged.linkAs(portsDir.path().toStdString(), 1);
    EXPECT_LE(untilAReadingShows(), 1200ms);
    EXPECT_EQ(replugged.commands(), Strings({"?ST%", "?pw%"}));
    EXPECT_EQ(form->Session.unit(), PowerUnit::Watt) << "the unit of the meter now plugged in";
    EXPECT_EQ(form->Edit3->text().right(1), "W");
}

TEST_F(LinkRecovery, AnAdapterThatReturnsUnderAnotherDeviceNameIsFoundByItsIdentity) {
    // The system's own device list: the adapter first comes as the only device, then returns
    // after another adapter took its place in the numbering.
    MeterSimulator other(SimOptions::deterministic());
    auto adapter = std::make_unique<MeterSimulator>(SimOptions::deterministic());
    QList<SerialDevice> devices{
        {QString::fromStdString(adapter->devicePath()), QStringLiteral("usb-0403:6001-A1")}};
    form =
        std::make_unique<TForm1>(application, clock, PortMap::fromDevices([&] { return devices; }));
    form->FormCreate(form.get());
    connect();
    passStatus();
    readingsFor(1s);
    ASSERT_TRUE(adapter->commands().size() >= 2);

    adapter->setFault(SimFault::HangUp);
    devices.clear();
    readingsFor(2s);
    expectLost();

    MeterSimulator returned(SimOptions::deterministic());
    devices = {{QString::fromStdString(other.devicePath()), QStringLiteral("usb-067b:2303-B7")},
               {QString::fromStdString(returned.devicePath()), QStringLiteral("usb-0403:6001-A1")}};
    EXPECT_LE(untilAReadingShows(), 2000ms);
    EXPECT_EQ(returned.commands().front(), "?ST%");
    EXPECT_TRUE(other.commands().empty()) << "COM1 is now another adapter, which stays untouched";
}

TEST_F(LinkRecovery, AQueryOutWhenTheDeviceVanishesIsAskedAgainAfterwards) {
    form->Calibration1Click(nullptr);
    tick(); // "?cala%" out for the panel
    meter.setFault(SimFault::HangUp);
    readingsFor(2s);
    expectLost();

    MeterSimulator replugged(SimOptions::deterministic());
    replugged.linkAs(portsDir.path().toStdString(), 1);
    untilAReadingShows();
    readingsFor(2s);
    const Strings commands = replugged.commands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(Strings(commands.begin(), commands.begin() + 3),
              Strings({"?ST%", "?cala%", "?calb%"}));
    EXPECT_EQ(form->Edit5->text(), "cala=1000%");
}

TEST_F(LinkRecovery, CalibrationsUnderWayCompleteOnTheFirstReadingAfterTheMeterIsBack) {
    meter.scriptReply("?pw%", "190");
    form->Button3Click(nullptr); // PCal with the reference 200
    // Through the gain, zero-offset and offset queries up to the final power query.
    tick(6);
    ASSERT_EQ(form->Session.calState(), GainCalibrationStage::AwaitReading);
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
    EXPECT_EQ(form->Reading_Timer->Interval(), 200);
}

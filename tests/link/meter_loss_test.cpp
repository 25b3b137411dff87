// SPDX-License-Identifier: MIT
// A lost meter comes back with no operator action: silence, a reading outside the window, a
// hung-up line, a device that is removed and linked again, and an adapter that returns under
// another device name. While lost only the status query goes out.
#include "session_reports.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace meter_loss_test {
namespace {

using namespace std::chrono_literals;

class MeterLoss : public SessionReports {
protected:
    void SetUp() override {
        open();
        runFor(2s);
        ASSERT_EQ(accepted.size(), 4u);
    }
};

struct LossCause {
    const char* name;
    std::function<void(MeterSimulator&)> lose;
    std::function<void(MeterSimulator&)> comeBack;
    // A meter that answers the probe is tried with one power query after each answer.
    std::vector<std::string> sentWhileLost;
};

TEST_F(MeterLoss, ALostMeterIsProbedOnlyWithTheStatusQueryAndResumesByItself) {
    const LossCause causes[] = {
        {"silence", [](MeterSimulator& m) { m.setFault(SimFault::Silent); },
         [](MeterSimulator& m) { m.setFault(SimFault::None); }, Strings{"?ST%"}},
        {"a reading outside the window", [](MeterSimulator& m) { m.scriptReply("?pw%", "99999"); },
         [](MeterSimulator& m) { m.clearScriptedReplies(); }, Strings{"?ST%", "?pw%"}},
    };
    for (const LossCause& cause : causes) {
        SCOPED_TRACE(cause.name);
        cause.lose(meter);
        runFor(2s);
        EXPECT_TRUE(lost());
        meter.clearReceived();
        runFor(4s);
        const Strings sent = meter.commands();
        EXPECT_GE(std::count(sent.begin(), sent.end(), "?ST%"), 4) << "about one probe a second";
        EXPECT_LE(std::count(sent.begin(), sent.end(), "?ST%"), 6);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i], cause.sentWhileLost[i % cause.sentWhileLost.size()]) << i;
        }

        cause.comeBack(meter);
        EXPECT_LE(untilAReading(10s), 1200ms);
        EXPECT_EQ(accepted.back(), 200.8);
        EXPECT_EQ(meter.commands().back(), "?pw%");
        const std::size_t before = accepted.size();
        runFor(2s);
        EXPECT_EQ(accepted.size(), before + 5) << "readings go on at the normal cadence";
    }
}

TEST_F(MeterLoss, AnUnpluggedDeviceIsClosedAndReopenedWhenItIsLinkedAgain) {
    // The line hangs up, as when a USB adapter is pulled; its link goes with it. A meter with
    // another unit is plugged in and linked as the same port.
    meter.setFault(SimFault::HangUp);
    std::filesystem::remove(portsDir.filePath("COM1").toStdString());
    runFor(3s);
    EXPECT_EQ(session.linkState(), MeterSession::LinkState::Unplugged);
    EXPECT_FALSE(session.port().isOpen()) << "a vanished device is closed at once";

    MeterSimulator replugged(SimOptions::deterministic(SimUnit::Watt));
    replugged.linkAs(portsDir.path().toStdString(), 1);
    EXPECT_LE(untilAReading(10s), 1200ms);
    EXPECT_EQ(replugged.commands(), Strings({"?ST%", "?pw%"}));
    EXPECT_EQ(session.unit(), PowerUnit::Watt) << "the unit of the meter now plugged in";
}

TEST_F(MeterLoss, AnAdapterThatReturnsUnderAnotherDeviceNameIsFoundByItsIdentity) {
    // The system's own device list: the adapter first comes as the only device, then returns
    // after another adapter took its place in the numbering.
    MeterSimulator other(SimOptions::deterministic());
    auto adapter = std::make_unique<MeterSimulator>(SimOptions::deterministic());
    QList<SerialDevice> devices{
        {QString::fromStdString(adapter->devicePath()), QStringLiteral("usb-0403:6001-A1")}};
    MeterSession listed(clock, PortMap::fromDevices([&] { return devices; }), *this);
    ASSERT_EQ(listed.open(1).access.result, PortAccess::Result::Free);
    const auto tickListed = [&](std::chrono::milliseconds duration,
                                const MeterSimulator& answering) {
        for (auto passed = 0ms; passed < duration; passed += 200ms) {
            clock.advance(200ms);
            listed.tick();
            completeReadOf(listed.port(), answering);
        }
    };
    tickListed(1s, *adapter);
    ASSERT_TRUE(adapter->commands().size() >= 2);

    adapter->setFault(SimFault::HangUp);
    devices.clear();
    tickListed(2s, *adapter);
    EXPECT_NE(listed.linkState(), MeterSession::LinkState::Answering);

    MeterSimulator returned(SimOptions::deterministic());
    devices = {{QString::fromStdString(other.devicePath()), QStringLiteral("usb-067b:2303-B7")},
               {QString::fromStdString(returned.devicePath()), QStringLiteral("usb-0403:6001-A1")}};
    tickListed(2s, returned);
    EXPECT_EQ(listed.linkState(), MeterSession::LinkState::Answering);
    ASSERT_FALSE(returned.commands().empty());
    EXPECT_EQ(returned.commands().front(), "?ST%");
    EXPECT_TRUE(other.commands().empty()) << "COM1 is now another adapter, which stays untouched";
}

TEST_F(MeterLoss, AQueryOutWhenTheDeviceVanishesIsAskedAgainAfterwards) {
    session.refreshPanel();
    tick(); // "?cala%" out for the panel
    meter.setFault(SimFault::HangUp);
    runFor(2s);
    EXPECT_TRUE(lost());

    MeterSimulator replugged(SimOptions::deterministic());
    replugged.linkAs(portsDir.path().toStdString(), 1);
    untilAReading(10s);
    runFor(2s);
    const Strings commands = replugged.commands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(Strings(commands.begin(), commands.begin() + 3),
              Strings({"?ST%", "?cala%", "?calb%"}));
    EXPECT_EQ(session.panelState(), PanelRefreshStage::Idle);
}

TEST_F(MeterLoss, CalibrationsUnderWayCompleteOnTheFirstReadingAfterTheMeterIsBack) {
    meter.scriptReply("?pw%", "190");
    onGainReading = [&](double) { session.sendCommand("cala=1053%"); };
    onZeroReading = [&](double) { session.sendCommand("calb=-1900%"); };
    session.startGainCalibration();
    // Through the gain, zero-offset and offset queries up to the final power query.
    tick(6);
    ASSERT_EQ(session.calState(), GainCalibrationStage::AwaitReading);
    // Silent before the last reading's query goes out, so the meter cannot answer it first.
    meter.setFault(SimFault::Silent);
    tick(); // "?pw%" out
    runFor(3s);
    EXPECT_TRUE(lost());
    meter.clearReceived();
    session.startZeroCalibration(); // while lost it still clears the meter's zero offset
    EXPECT_EQ(takeCommands(2), Strings({"deloft%", "calb=+0000%"}));
    runFor(4s);
    EXPECT_EQ(meter.commands(), Strings(meter.commands().size(), "?ST%"))
        << "no calibration reading is taken while the meter is lost";

    meter.setFault(SimFault::None);
    meter.clearReceived();
    reports.clear();
    untilAReading(20s);
    EXPECT_EQ(takeCommands(4), Strings({"?ST%", "?pw%", "cala=1053%", "calb=-1900%"}));
    EXPECT_EQ(session.calState(), GainCalibrationStage::Idle);
    EXPECT_EQ(session.zeroState(), ZeroCalibrationStage::Idle);
    EXPECT_EQ(session.tickInterval(), 200ms) << "the zero calibration's slower pace ends with it";
    EXPECT_NE(std::find(reports.begin(), reports.end(), "gain reading 190"), reports.end());
    EXPECT_NE(std::find(reports.begin(), reports.end(), "zero reading 190"), reports.end());
}

} // namespace
} // namespace meter_loss_test

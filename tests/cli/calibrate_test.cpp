// SPDX-License-Identifier: MIT
// laserpower zero and gain: the window's Pzero and PCal on the wire, and their refusal.
#include "calibration_commands.h"
#include "cli_program.h"
#include "meter_commands.h"
#include "meter_simulator.h"

#include <algorithm>

namespace calibrate_test {
namespace {

// What follows a calibration's command: the meter's parameters read, then the next reading.
const std::vector<std::string> kReadBack{"?cala%", "?calb%", "?offset%", "?pw%"};

TEST(CliZero, SendsTheWindowsPzeroCommands) {
    CliProgram program;
    SimOptions options = SimOptions::deterministic();
    options.laserPower = 0.0;
    MeterSimulator meter(options);
    meter.linkAs(program.portsDir().toStdString(), 1);
    const double zeroReading = meter.reading();
    const CliResult result = program.run({QStringLiteral("zero")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const std::string expected = *zeroCalibrationCommand(zeroReading, PowerUnit::Milliwatt);
    std::vector<std::string> commands = meter.commands();
    // From the offsets cleared on: the power query, and the zero offset the reading gives.
    const auto cleared = std::find(commands.begin(), commands.end(), "deloft%");
    ASSERT_NE(cleared, commands.end());
    ASSERT_GE(commands.end() - cleared, 4);
    EXPECT_EQ(*(cleared + 1), "calb=+0000%");
    EXPECT_EQ(*(cleared + 2), "?pw%");
    // The zero offset goes out after the reading; the meter's parameters are read back after
    // it, and the program ends there.
    ASSERT_EQ(std::count(commands.begin(), commands.end(), expected), 1);
    const auto sent = std::find(commands.begin(), commands.end(), expected);
    EXPECT_EQ(std::vector<std::string>(sent + 1, commands.end()), kReadBack);
    EXPECT_TRUE(result.out.contains(QByteArray::fromStdString(expected))) << text(result.out);
    EXPECT_NEAR(meter.reading(), 0.0, 0.1);
}

TEST(CliZero, ExitsWith4WhenTheMeterKeepsAnotherZeroOffset) {
    CliProgram program;
    // 150 W on the sensor: its zero offset, calb=-150000%, is more than the meter takes.
    SimOptions options = SimOptions::deterministic(SimUnit::Watt);
    options.laserPower = 150.0;
    MeterSimulator meter(options);
    meter.linkAs(program.portsDir().toStdString(), 1);
    const CliResult result = program.run({QStringLiteral("zero")});
    EXPECT_EQ(result.exitCode, 4) << text(result.err);
    EXPECT_TRUE(result.out.contains("; sent calb=-150000%\n")) << text(result.out);
    EXPECT_EQ(result.err, "laserpower zero: the meter on COM1 did not take calb=-150000%: its "
                          "zero offset reads back as calb=+0000% (0).\n");
    EXPECT_EQ(meter.calb(), 0.0);
}

TEST(CliGain, SendsTheGainThatMakesTheReadingTheReference) {
    CliProgram program;
    MeterSimulator meter(SimOptions::deterministic());
    meter.linkAs(program.portsDir().toStdString(), 1);
    const CliResult result =
        program.run({QStringLiteral("gain"), QStringLiteral("--reference"), QStringLiteral("150")});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const std::vector<std::string> commands = meter.commands();
    const auto asked = std::find(commands.begin(), commands.end(), "?cala%");
    ASSERT_NE(asked, commands.end());
    ASSERT_GE(commands.end() - asked, 5);
    EXPECT_EQ(*(asked + 1), "?calb%");
    EXPECT_EQ(*(asked + 2), "?offset%");
    EXPECT_EQ(*(asked + 3), "?pw%");
    // The gain goes out after the reading, and is read back.
    const auto sent = asked + 4;
    EXPECT_TRUE(sent->starts_with("cala=")) << *sent;
    EXPECT_EQ(std::vector<std::string>(sent + 1, commands.end()), kReadBack);
    EXPECT_NEAR(meter.reading(), 150.0, 0.5);
    // The gain to the thousandth its command carries, as the calibration panel shows it.
    const std::string thousandths = sent->substr(5, sent->size() - 6);
    const std::string gain = std::to_string(std::stoi(thousandths) / 1000) + '.' +
                             thousandths.substr(thousandths.size() - 3);
    EXPECT_TRUE(
        result.out.endsWith(QByteArray::fromStdString("; gain " + gain + ", sent " + *sent + "\n")))
        << text(result.out);
    EXPECT_TRUE(result.err.isEmpty()) << text(result.err);
}

TEST(CliGain, ExitsWith4WhenTheMeterKeepsItsOldGain) {
    CliProgram program;
    MeterSimulator meter(SimOptions::deterministic());
    meter.linkAs(program.portsDir().toStdString(), 1);
    // A gain near 500, more than the meter takes: it keeps the one it had.
    const double before = meter.reading();
    const CliResult result = program.run(
        {QStringLiteral("gain"), QStringLiteral("--reference"), QStringLiteral("100000")});
    EXPECT_EQ(result.exitCode, 4) << text(result.err);
    const std::string command = *gainCommand(100000.0 / before);
    EXPECT_TRUE(result.out.endsWith(QByteArray::fromStdString(", sent " + command + "\n")))
        << text(result.out);
    EXPECT_EQ(result.err,
              QByteArray::fromStdString("laserpower gain: the meter on COM1 did not take " +
                                        command + ": its gain reads back as cala=1000% (1).\n"));
    EXPECT_EQ(meter.cala(), 1.0);
    EXPECT_EQ(meter.commands().back(), "?pw%") << "read back after the gain was sent";
}

TEST(CliGain, GivesTheWindowsRefusalWithExitCode4) {
    CliProgram program;
    SimOptions options = SimOptions::deterministic();
    options.laserPower = 0.0;
    options.darkPower = 0.0;
    MeterSimulator meter(options);
    meter.linkAs(program.portsDir().toStdString(), 1);
    // No signal on the sensor: no gain makes it read the reference.
    const CliResult result =
        program.run({QStringLiteral("gain"), QStringLiteral("--reference"), QStringLiteral("150")});
    EXPECT_EQ(result.exitCode, 4) << text(result.err);
    EXPECT_FALSE(result.err.isEmpty());
    const std::vector<std::string> commands = meter.commands();
    EXPECT_TRUE(std::none_of(commands.begin(), commands.end(),
                             [](const std::string& c) { return c.starts_with("cala="); }));
}

} // namespace
} // namespace calibrate_test

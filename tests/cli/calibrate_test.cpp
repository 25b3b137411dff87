// SPDX-License-Identifier: MIT
// laserpower zero and gain: the window's Pzero and PCal on the wire, and their refusal.
#include "calibration_commands.h"
#include "cli_program.h"
#include "meter_commands.h"
#include "meter_simulator.h"

#include <algorithm>

namespace {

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
    // The zero offset goes out after the reading, and the program ends there.
    ASSERT_EQ(std::count(commands.begin(), commands.end(), expected), 1);
    EXPECT_EQ(commands.back(), expected);
    EXPECT_TRUE(result.out.contains(QByteArray::fromStdString(expected))) << text(result.out);
    EXPECT_NEAR(meter.reading(), 0.0, 0.1);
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
    EXPECT_TRUE(commands.back().starts_with("cala=")) << commands.back();
    EXPECT_TRUE(result.out.contains(QByteArray::fromStdString(commands.back())))
        << text(result.out);
    EXPECT_NEAR(meter.reading(), 150.0, 0.5);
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

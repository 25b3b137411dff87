// SPDX-License-Identifier: MIT
// The command line of laserpower-meter-sim.
#include "sim_arguments.h"

#include <gtest/gtest.h>

namespace sim_arguments_test {
namespace {

using Arguments = std::vector<std::string>;

// Feeds argument lists, without a program name, to parseSimArguments and checks the port, meter
// options and fault that come back. Defaults depend on the chosen unit, so the milliwatt and watt
// cases are checked separately. Bad input must throw SimArgumentError, whose text is compared with
// the expected message.
TEST(SimArguments, DefaultsToAMilliwattMeterOnCom1) {
    const auto parsed = parseSimArguments({"--ports-dir", "/tmp/ports"});
    EXPECT_EQ(parsed.portsDir, "/tmp/ports");
    EXPECT_EQ(parsed.comNumber, 1);
    EXPECT_EQ(parsed.options.unit, SimUnit::Milliwatt);
    EXPECT_DOUBLE_EQ(parsed.options.laserPower, 200.0);
    EXPECT_DOUBLE_EQ(parsed.options.noise, 0.3);
    EXPECT_EQ(parsed.fault, SimFault::None);
    EXPECT_FALSE(parsed.helpRequested);
}

TEST(SimArguments, TakesEveryOptionInAnyOrder) {
    const auto parsed =
        parseSimArguments({"--power", "1.5", "--noise", "0", "--unit", "W", "--fault",
                           "out-of-window", "--com", "12", "--ports-dir", "ports"});
    EXPECT_EQ(parsed.portsDir, "ports");
    EXPECT_EQ(parsed.comNumber, 12);
    EXPECT_EQ(parsed.options.unit, SimUnit::Watt);
    // The power was given before the unit, yet it must stay 1.5: the watt defaults may fill only
    // what was not given, such as the dark power below.
    EXPECT_DOUBLE_EQ(parsed.options.laserPower, 1.5);
    EXPECT_DOUBLE_EQ(parsed.options.noise, 0.0);
    EXPECT_DOUBLE_EQ(parsed.options.darkPower, 0.0008);
    EXPECT_EQ(parsed.fault, SimFault::OutOfWindow);
}

TEST(SimArguments, AWattMeterSeesTheSameLightInWatts) {
    const auto parsed = parseSimArguments({"--ports-dir", "p", "--unit", "W"});
    // The milliwatt defaults divided by 1000: 200 becomes 0.2, and the noise of 0.3 becomes
    // 0.0003.
    EXPECT_DOUBLE_EQ(parsed.options.laserPower, 0.2);
    EXPECT_DOUBLE_EQ(parsed.options.noise, 0.0003);
}

TEST(SimArguments, NamesEveryFaultAPersonCanTry) {
    const std::vector<std::pair<std::string, SimFault>> names{
        {"none", SimFault::None},
        {"silent", SimFault::Silent},
        {"garbage", SimFault::Garbage},
        {"late", SimFault::Late},
        {"overlong", SimFault::OverLong},
        {"nul", SimFault::NulBytes},
        {"out-of-window", SimFault::OutOfWindow}};
    for (const auto& [name, fault] : names) {
        // The name is added to the failure text because the loop would otherwise not show which
        // entry differed.
        EXPECT_EQ(parseSimArguments({"--ports-dir", "p", "--fault", name}).fault, fault) << name;
    }
}

TEST(SimArguments, HelpNeedsNothingElse) {
    // Help is accepted even without --ports-dir, which is otherwise required.
    EXPECT_TRUE(parseSimArguments({"--help"}).helpRequested);
    EXPECT_NE(simUsage("laserpower-meter-sim").find("--ports-dir DIR"), std::string::npos);
}

TEST(SimArguments, RejectsBadArgumentsWithAMessage) {
    // The first entry is an empty command line. A number too large for a 32-bit int gets the same
    // message as text that is no number, and a decimal comma and nan are refused like a negative
    // value. The name hangup is unknown here although SimFault has a HangUp.
    const std::vector<std::pair<Arguments, std::string>> cases{
        {{}, "--ports-dir is required"},
        {{"--ports-dir"}, "--ports-dir needs a value"},
        {{"--ports-dir", "p", "--com", "0"}, "--com takes a port number of 1 or more"},
        {{"--ports-dir", "p", "--com", "COM1"}, "--com takes a port number of 1 or more"},
        {{"--ports-dir", "p", "--com", "99999999999"}, "--com takes a port number of 1 or more"},
        {{"--ports-dir", "p", "--unit", "kW"}, "--unit takes mW or W"},
        {{"--ports-dir", "p", "--power", "-1"}, "--power takes a number of 0 or more"},
        {{"--ports-dir", "p", "--power", "1,5"}, "--power takes a number of 0 or more"},
        {{"--ports-dir", "p", "--noise", "nan"}, "--noise takes a number of 0 or more"},
        {{"--ports-dir", "p", "--fault", "hangup"}, "unknown fault \"hangup\""},
        {{"--ports-dir", "p", "--colour", "red"}, "unknown option \"--colour\""},
        {{"--ports-dir", "p", "stray"}, "unexpected argument \"stray\""}};
    for (const auto& [arguments, message] : cases) {
        try {
            parseSimArguments(arguments);
            // Reached only when nothing was thrown; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << testing::PrintToString(arguments) << " was accepted";
        } catch (const SimArgumentError& error) {
            // A substring match, so the error may say more than the expected message.
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace sim_arguments_test

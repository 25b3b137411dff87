// SPDX-License-Identifier: MIT
// The simulated meter on its pseudo-terminal, driven from the program's end of the line.
#include "meter_simulator.h"
#include "program_end.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace meter_simulator_test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Tests the simulated meter from both sides: a ProgramEnd sends commands and reads replies through
// the device path, while the test sets faults, scripts replies and inspects state directly on the
// MeterSimulator. The fault table builds a pair of its own for each case, and the link tests work
// in a temporary directory. A default read returns at most 13 bytes and gives up after 180 ms, so
// an empty result without a line failure means silence.
class MeterOnTheLine : public testing::Test {
protected:
    // Declared before program, which opens its path; destruction runs in reverse, so the
    // descriptor closes before the meter goes.
    MeterSimulator meter{SimOptions::deterministic()};
    ProgramEnd program{meter.devicePath()};
};

TEST_F(MeterOnTheLine, AnswersEachQueryWithinOneRead) {
    EXPECT_EQ(program.ask("?ST%"), "0");
    EXPECT_EQ(program.ask("?pw%"), "200.80");
    EXPECT_EQ(program.ask("?cala%"), "cala=1.0000");
    EXPECT_EQ(program.ask("?calb%"), "calb=+0.0000");
    EXPECT_EQ(program.ask("?offset%"), "offset=0.0000");
    EXPECT_EQ(program.ask("saveall%"), "SAVED");
}

TEST_F(MeterOnTheLine, ActsOnCommandsHoweverTheBytesArrive) {
    ASSERT_TRUE(program.send("deloft%calb=-0012%"));
    // Commands are cut mid-word here: nothing is answered until w% completes ?pw%. The digits of
    // cala count thousandths, so 1053 becomes 1.053.
    ASSERT_TRUE(program.send("cala="));
    EXPECT_EQ(program.read().bytes, "");
    ASSERT_TRUE(program.send("1053%?p"));
    EXPECT_EQ(program.read().bytes, "");
    EXPECT_EQ(program.ask("w%"), "210.24");
    EXPECT_DOUBLE_EQ(meter.cala(), 1.053);
    EXPECT_DOUBLE_EQ(meter.calb(), -0.012);
    // 200.8 times 1.053 is 211.4424; the remaining drop of 1.2 comes from the deloft and calb
    // commands.
    EXPECT_NEAR(meter.reading(), 210.2424, 1e-9);

    EXPECT_EQ(program.ask("?ST%?ST%"), "00");
}

TEST_F(MeterOnTheLine, RecordsTheExactBytesReceived) {
    ASSERT_TRUE(program.send("?ST%"));
    ASSERT_TRUE(program.send("cala=1053%bogus%\r\n?pw"));
    // The unknown bogus% still counts as a command, while CR LF and the unfinished ?pw appear only
    // in the raw bytes, so the wait for a fourth command must time out.
    ASSERT_TRUE(meter.waitForCommands(3, 2s));
    EXPECT_EQ(meter.received(), "?ST%cala=1053%bogus%\r\n?pw");
    EXPECT_EQ(meter.commands(), (std::vector<std::string>{"?ST%", "cala=1053%", "bogus%"}));
    EXPECT_FALSE(meter.waitForCommands(4, 20ms));

    meter.clearReceived();
    EXPECT_EQ(meter.received(), "");
    EXPECT_TRUE(meter.commands().empty());
}

TEST_F(MeterOnTheLine, WaitForCommandsWakesWhenTheCommandArrives) {
    std::thread sender([this] {
        std::this_thread::sleep_for(20ms);
        program.send("?pw%");
    });
    // EXPECT rather than ASSERT lets a timeout still reach join; leaving with a joinable thread
    // would end the process.
    EXPECT_TRUE(meter.waitForCommands(1, 5s));
    sender.join();
    EXPECT_EQ(meter.commands(), std::vector<std::string>{"?pw%"});
}

TEST_F(MeterOnTheLine, ScriptedRepliesStandInForTheMetersOwnUntilCleared) {
    meter.scriptReply("?pw%", " 12.5");
    // The scripted OK replaces only the answer: the command still takes effect, so the last
    // reading is 200.8 times 1.053, sent as 211.44.
    meter.scriptReply("cala=1053%", "OK");
    EXPECT_EQ(program.ask("?pw%"), " 12.5");
    EXPECT_EQ(program.ask("?ST%"), "0");
    EXPECT_EQ(program.ask("cala=1053%"), "OK");
    EXPECT_DOUBLE_EQ(meter.cala(), 1.053);

    meter.clearScriptedReplies();
    EXPECT_EQ(program.ask("?pw%"), "211.44");
}

TEST_F(MeterOnTheLine, RawBytesReachTheProgramAtOnce) {
    meter.sendRaw("12.");
    // With the first three bytes this makes 18: one read takes 13, NUL included, and the next
    // takes the last 5.
    meter.sendRaw("5"s + '\0' + "xyz0123456789");
    EXPECT_EQ(program.read().bytes, "12.5"s + '\0' + "xyz01234");
    EXPECT_EQ(program.read().bytes, "56789");
}

TEST_F(MeterOnTheLine, KeepsServingWhenTheProgramReopensTheDevice) {
    {
        ProgramEnd earlier(meter.devicePath());
        EXPECT_EQ(earlier.ask("?ST%"), "0");
    }
    ProgramEnd later(meter.devicePath());
    EXPECT_EQ(later.ask("?ST%"), "0");
}

struct WireFaultCase {
    SimFault fault;
    std::string command;
    std::vector<std::string> reads;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace
// for failures to show the case legibly.
void PrintTo(const WireFaultCase& c, std::ostream* out) {
    *out << "fault " << static_cast<int>(c.fault) << ", " << testing::PrintToString(c.command);
}

class FaultOnTheLine : public testing::TestWithParam<WireFaultCase> {};

TEST_P(FaultOnTheLine, ChangesTheBytesAnswered) {
    const auto& c = GetParam();
    MeterSimulator meter(SimOptions::deterministic());
    ProgramEnd program(meter.devicePath());
    meter.setFault(c.fault);
    ASSERT_TRUE(program.send(c.command));
    for (const auto& expected : c.reads) {
        EXPECT_EQ(program.read().bytes, expected);
    }
    // One more read must time out empty, or bytes beyond the listed ones would go unnoticed.
    EXPECT_EQ(program.read().bytes, "");
}

// OverLong fills up with tildes to 20 bytes, so 200.80 gets 14 of them, split into 13 and 7 bytes
// by the reads. NulBytes replaces the decimal point, or appends a NUL where there is none. An
// empty list expects no answer at all.
INSTANTIATE_TEST_SUITE_P(
    Table, FaultOnTheLine,
    testing::Values(WireFaultCase{SimFault::Garbage, "?pw%", {"#?x!"}},
                    WireFaultCase{SimFault::Garbage, "?ST%", {"#?x!"}},
                    WireFaultCase{SimFault::OverLong, "?pw%", {"200.80~~~~~~~", "~~~~~~~"}},
                    WireFaultCase{SimFault::OverLong, "?offset%", {"offset=0.0000", "~~~~~~~"}},
                    WireFaultCase{SimFault::NulBytes, "?pw%", {"200"s + '\0' + "80"}},
                    WireFaultCase{SimFault::NulBytes, "?ST%", {"0\0"s}},
                    WireFaultCase{SimFault::OutOfWindow, "?pw%", {"12345.6"}},
                    WireFaultCase{SimFault::OutOfWindow, "?cala%", {"cala=1.0000"}},
                    WireFaultCase{SimFault::Silent, "?pw%", {}},
                    WireFaultCase{SimFault::Garbage, "cala=1053%", {}}));

TEST_F(MeterOnTheLine, SilentMeterStillActsOnCommands) {
    meter.setFault(SimFault::Silent);
    EXPECT_EQ(program.ask("cala=1053%?pw%"), "");
    EXPECT_DOUBLE_EQ(meter.cala(), 1.053);

    meter.setFault(SimFault::None);
    EXPECT_EQ(program.ask("?pw%"), "211.44");
}

TEST_F(MeterOnTheLine, LateReplyIsTakenByTheNextRead) {
    meter.setFault(SimFault::Late);
    // The reply must miss this read's 180 ms but arrive within the next one, without a second
    // query.
    EXPECT_EQ(program.ask("?pw%"), "");
    EXPECT_EQ(program.read().bytes, "200.80");
}

TEST_F(MeterOnTheLine, HangUpMakesTheDeviceVanish) {
    const std::string device = meter.devicePath();
    meter.setFault(SimFault::HangUp);

    const ReadResult read = program.read();
    EXPECT_TRUE(read.lineFailed);
    EXPECT_EQ(read.bytes, "");
    EXPECT_FALSE(program.send("?pw%"));
    EXPECT_THROW(ProgramEnd{device}, std::runtime_error);

    // After a hang-up, neither raw bytes nor clearing the fault brings the line back.
    meter.sendRaw("12.5");
    meter.setFault(SimFault::None);
    EXPECT_TRUE(program.read().lineFailed);
}

class MeterLink : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "lp_sim_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
};

TEST_F(MeterLink, LinksThePortNameToTheDeviceUntilDestroyed) {
    std::ofstream(dir / "COM3") << "stale";
    {
        MeterSimulator meter(SimOptions::deterministic());
        EXPECT_EQ(meter.linkAs(dir, 3), dir / "COM3");
        EXPECT_EQ(std::filesystem::read_symlink(dir / "COM3"), meter.devicePath());
        ProgramEnd program((dir / "COM3").string());
        EXPECT_EQ(program.ask("?ST%"), "0");
    }
    // symlink_status looks at the link itself; following it would report a dangling link as absent
    // too.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "COM3")));
}

TEST_F(MeterLink, LeavesALinkThatAnotherMeterTookOver) {
    // Held by pointer so that it can be destroyed while the second meter still has the name.
    auto first = std::make_unique<MeterSimulator>(SimOptions::deterministic());
    first->linkAs(dir, 1);
    MeterSimulator second(SimOptions::deterministic());
    second.linkAs(dir, 1);
    first.reset();
    EXPECT_EQ(std::filesystem::read_symlink(dir / "COM1"), second.devicePath());
}

TEST_F(MeterLink, RejectsAPortNumberBelowOne) {
    MeterSimulator meter(SimOptions::deterministic());
    EXPECT_THROW(meter.linkAs(dir, 0), std::invalid_argument);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

} // namespace
} // namespace meter_simulator_test

// SPDX-License-Identifier: MIT
// The operator's commands as values: what a panel field's text stands for, the bytes each one puts
// on the wire from the holder and from a program joined through it, and the ones refused.
#include "held_meter.h"
#include "meter_command.h"

#include <cmath>
#include <limits>

namespace meter_command_test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// The names under which the programs join. Reports repeat them, after "for" to name the asker and
// after "started by" to name whose procedure is running.
constexpr const char* kWindow = "laserpower (process 3)";
constexpr const char* kZeroer = "laserpower zero (process 2)";

// Turns a command into its kind and value as text, used to compare commands and to label failures.
// Text bytes are kept as they are, so they may be unprintable.
std::string described(const MeterCommand& command) {
    return std::visit(
        Overloaded{
            [](const GainCommand& c) { return "gain " + MeterReports::number(c.gain); },
            [](const ZeroOffsetCommand& c) {
                return "zero offset " + MeterReports::number(c.zeroOffset);
            },
            [](const TempZeroCommand&) { return std::string("temp zero"); },
            [](const TextCommand& c) { return "text " + c.bytes; },
        },
        command);
}

// A text becomes a value command if that command would be written with the very same bytes.
// "cala=976%" means a gain of 0.976, but that gain is written "cala=0976%", so the text stays a
// text. Likewise "calb=-0000%" stays one, because an offset of zero is written "calb=+0000%".
TEST(PanelField, IsSentAsTheCommandItIsExactlyAndOtherwiseAsTheTextTyped) {
    const struct {
        const char* text;
        MeterCommand typed;
    } cases[] = {
        {"cala=0976%", GainCommand{0.976}},
        {"cala=1000%", GainCommand{1.0}},
        {"cala=10000%", GainCommand{10.0}},
        {"calb=-0042%", ZeroOffsetCommand{-0.042}},
        {"calb=+0037%", ZeroOffsetCommand{0.037}},
        {"calb=+0000%", ZeroOffsetCommand{0.0}},
        {"zero%", TempZeroCommand{}},
        // Texts that set a parameter but are not the command the panel would write for it.
        {"cala=976%", TextCommand{"cala=976%"}},
        {"cala=+0999%", TextCommand{"cala=+0999%"}},
        {"calb=0037%", TextCommand{"calb=0037%"}},
        {"calb=00000%", TextCommand{"calb=00000%"}},
        {"calb=-0000%", TextCommand{"calb=-0000%"}},
        // Anything else typed.
        {"cala=1x%", TextCommand{"cala=1x%"}},
        {"cala=%", TextCommand{"cala=%"}},
        {"saveall%", TextCommand{"saveall%"}},
        {"zero", TextCommand{"zero"}},
        {"", TextCommand{""}},
        {"\xE9t\xE9%", TextCommand{"\xE9t\xE9%"}},
    };
    for (const auto& c : cases) {
        const MeterCommand typed = typedCommand(c.text);
        EXPECT_EQ(described(typed), described(c.typed)) << c.text;
        EXPECT_EQ(typed.index(), c.typed.index()) << c.text;
        // Holds for the empty field too: the result is then an empty string, not nullopt, which is
        // kept for values no command can carry.
        EXPECT_EQ(commandBytes(typed), std::optional<std::string>(c.text))
            << "the meter is sent exactly what the field shows";
    }
}

TEST(MeterCommandBytes, AreTheMetersFormsAndNothingForAValueNoCommandCarries) {
    // Neither this nor infinity has thousandths to send, and 3e6 would need 3,000,000,000, beyond
    // the 2,147,483,647 a signed 32-bit number holds. The answer is nullopt, not a wrapped number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        MeterCommand command;
        std::optional<std::string> bytes;
    } cases[] = {
        {GainCommand{0.975609756}, "cala=0976%"},
        {GainCommand{1.2346}, "cala=1235%"},
        // Half up: 0.5 added, the fraction dropped.
        {GainCommand{-0.004}, "cala=-003%"},
        {ZeroOffsetCommand{0.0379}, "calb=+0037%"},
        {ZeroOffsetCommand{-0.012}, "calb=-0012%"},
        {ZeroOffsetCommand{-0.0009}, "calb=00000%"},
        {TempZeroCommand{}, "zero%"},
        {TextCommand{"cala=1x%"}, "cala=1x%"},
        {GainCommand{3e6}, std::nullopt},
        {GainCommand{nan}, std::nullopt},
        {ZeroOffsetCommand{-3e6}, std::nullopt},
        {ZeroOffsetCommand{std::numeric_limits<double>::infinity()}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(commandBytes(c.command), c.bytes) << described(c.command);
    }
}

// The same commands from the program that holds the meter and from one joined through it.
class TypedCommands : public HeldMeter {
protected:
    void SetUp() override {
        window = join(kWindow, windowHeard);
        // Drops whatever the meter received while it was opened and joined, which would otherwise
        // be counted with the first command.
        meter.clearReceived();
    }

    // What reaches the meter once `send` has had time to go through the holder.
    std::string bytesAtTheMeter(const std::function<void()>& send, std::size_t expected) {
        send();
        // The result is not checked: if bytes are missing after two seconds, the caller's
        // comparison fails and shows what did arrive. With nothing expected the condition holds at
        // once, and the short wait below does the looking.
        eventsUntil([&] { return meter.received().size() >= expected; }, 2s);
        // Anything that follows late would be here too.
        eventsUntil([] { return false; }, 20ms);
        std::string received = meter.received();
        // Leaves the record empty for the next call, so that each result belongs to one command.
        meter.clearReceived();
        return received;
    }

    // Declared before the window so that it is destroyed after it, as the window reports to it.
    MeterReports windowHeard;
    std::unique_ptr<SharedMeter> window;
};

TEST_F(TypedCommands, ReachTheMeterAsTheirBytesFromTheHolderAndFromAJoinedProgram) {
    const struct {
        MeterCommand command;
        std::string bytes;
    } cases[] = {
        {GainCommand{0.95}, "cala=0950%"},
        {ZeroOffsetCommand{-0.042}, "calb=-0042%"},
        {ZeroOffsetCommand{0.0}, "calb=+0000%"},
        {TempZeroCommand{}, "zero%"},
        {TextCommand{"cala=1x%"}, "cala=1x%"},
        // Every byte survives the trip through the holder's JSON.
        {TextCommand{std::string("\xE9\x01\x7F%", 4)}, std::string("\xE9\x01\x7F%", 4)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytesAtTheMeter([&] { holder.send(c.command); }, c.bytes.size()), c.bytes)
            << "held: " << described(c.command);
        EXPECT_EQ(bytesAtTheMeter([&] { window->send(c.command); }, c.bytes.size()), c.bytes)
            << "joined: " << described(c.command);
    }
    // An empty text sends nothing and is no failure either, as the counts below show for both
    // programs.
    EXPECT_EQ(bytesAtTheMeter([&] { holder.send(TextCommand{""}); }, 0), "");
    EXPECT_EQ(bytesAtTheMeter([&] { window->send(TextCommand{""}); }, 0), "");
    EXPECT_EQ(heard.count("failed"), 0u);
    EXPECT_EQ(windowHeard.count("failed"), 0u);
    // Still the first command's gain: the later "cala=1x%" reached the meter as bytes but changed
    // nothing.
    EXPECT_EQ(meter.cala(), 0.95) << "the meter took the gain";
}

TEST_F(TypedCommands, AreRefusedWithWhyToTheProgramThatSentThemAndNothingReachesTheMeter) {
    MeterReports zeroerHeard;
    const auto zeroer = join(kZeroer, zeroerHeard);
    const struct {
        MeterCommand command;
        std::string why;
        // The holder writes any text as it was typed; only a joined program's passes through the
        // holder's bounded line.
        bool refusedToTheHolder;
    } cases[] = {
        {GainCommand{3e6},
         "No command sets a gain of 3e+06: its thousandths do not fit the meter's 32-bit number.",
         true},
        {ZeroOffsetCommand{std::numeric_limits<double>::quiet_NaN()},
         "No command sets a zero offset of nan: its thousandths do not fit the meter's 32-bit "
         "number.",
         true},
        {TextCommand{std::string(65, 'x')},
         "A command for a meter another program holds has at most 64 bytes.", false},
    };
    for (const auto& c : cases) {
        heard.lines.clear();
        windowHeard.lines.clear();
        // The text of 65 bytes, one over the limit, is not tried from the holder: it would be
        // written to the meter, and the last check of this test wants nothing there.
        if (c.refusedToTheHolder) {
            holder.send(c.command);
            // Compared without a wait, so the holder's refusal has to be told within send(). The
            // joined program's is given up to two seconds.
            EXPECT_EQ(heard.lines, Strings({"failed " + c.why + " for " + kHolderName}))
                << described(c.command);
        }
        window->send(c.command);
        eventsUntil([&] { return !windowHeard.lines.empty(); }, 2s);
        // Compares the whole list, so a refusal told twice fails as well.
        EXPECT_EQ(windowHeard.lines, Strings({"failed " + c.why + " for " + kWindow}))
            << described(c.command);
    }
    // Gives a stray report or byte time to arrive before the two checks that there is none.
    eventsUntil([] { return false; }, 20ms);
    EXPECT_EQ(zeroerHeard.count("failed"), 0u) << "a refusal is the asker's alone";
    EXPECT_EQ(meter.received(), "");
}

TEST_F(TypedCommands, WaitTheirTurnWhileAnotherProgramsProcedureIsUnderWay) {
    MeterReports zeroerHeard;
    const auto zeroer = join(kZeroer, zeroerHeard);
    meter.setLaserPower(0.0);
    tick(4);
    zeroer->calibrateZero();
    // The request travels through the holder, so wait until the holder itself knows of the
    // procedure. A command sent earlier could still be accepted.
    ASSERT_TRUE(eventsUntil([&] { return holder.procedureUnderWay().has_value(); }));
    // The calibration's own commands, which clear the offsets, are on the wire before it waits.
    ASSERT_TRUE(eventsUntil([&] {
        const Strings commands = meter.commands();
        return std::ranges::find(commands, "calb=+0000%") != commands.end();
    }));
    // Forgets the calibration's own commands, so that anything found at the end came from the six
    // sent below.
    meter.clearReceived();
    // Ends just before the asker's name, so one text serves both programs: the window's refusals
    // are counted by this beginning, the holder's with its name added.
    const std::string refusal = std::string("failed The meter is busy with a zero calibration "
                                            "started by ") +
                                kZeroer + ". for ";
    const MeterCommand commands[] = {GainCommand{0.95}, ZeroOffsetCommand{0.01}, TempZeroCommand{}};
    for (const MeterCommand& command : commands) {
        window->send(command);
        holder.send(command);
    }
    ASSERT_TRUE(eventsUntil([&] { return windowHeard.count(refusal) == 3; }))
        << "each command is refused as a procedure is";
    EXPECT_EQ(heard.count(refusal + kHolderName), 3u);
    EXPECT_EQ(meter.commands(), Strings{}) << "nothing cuts into the zero calibration";
}

} // namespace
} // namespace meter_command_test

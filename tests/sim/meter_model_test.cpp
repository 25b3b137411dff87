// SPDX-License-Identifier: MIT
// The simulated meter's answers and parameters, without the line.
#include "meter_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace meter_model_test {
namespace {

// Feeds command texts to a MeterModel and compares its replies, state and readings, with no serial
// line involved. Commands end in '%', queries begin with '?', and a command that sets something
// gets no reply. A test plays a list of commands into a new model, asks it with a query and, where
// the value matters, reads the number from a fixed position in the reply. The tables use
// deterministic options so that power texts can be compared exactly; drift and noise have tests of
// their own with a set clock and seed.
MeterModel modelAfter(const std::vector<std::string>& commands, SimOptions options) {
    MeterModel model(std::move(options));
    for (const auto& command : commands) {
        model.respond(command);
    }
    return model;
}

// A missing reply becomes a marker text, so the comparison fails readably instead of throwing.
std::string answer(MeterModel& model, std::string_view query) {
    return model.respond(query).value_or("<no answer>");
}

// Characters from a 1-based position to the end, read as laserpower's conversion reads them.
std::optional<double> numberFrom(const std::string& reply, std::size_t position) {
    // Positions count from 1: for "calb=+0.0000" position 6 skips the five characters "calb=". A
    // reply too short to have that position gives no number, which also keeps remove_prefix within
    // the text.
    if (reply.size() < position) {
        return std::nullopt;
    }
    std::string_view text(reply);
    text.remove_prefix(position - 1);
    // std::from_chars does not accept a leading plus, which calb's replies carry.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number has to reach the end of the text, so anything trailing makes the result empty
    // rather than a partial value.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

struct ReplyCase {
    SimUnit unit;
    std::string command;
    // Empty when the meter is to stay silent.
    std::optional<std::string> reply;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// its struct. It makes a failure name the command.
void PrintTo(const ReplyCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.command) << " -> " << testing::PrintToString(c.reply);
}

class MeterReplies : public testing::TestWithParam<ReplyCase> {};

TEST_P(MeterReplies, AnswerTheFreshMeter) {
    const auto& c = GetParam();
    MeterModel model(SimOptions::deterministic(c.unit));
    EXPECT_EQ(model.respond(c.command), c.reply);
}

constexpr auto mW = SimUnit::Milliwatt;
constexpr auto W = SimUnit::Watt;
const auto none = std::nullopt;

// Both units report the same power, 200.80 with two decimals in mW and 0.2008 with four in W.
// Silence covers accepted commands such as "zero%" as well as unknown ones. Case matters, and a
// line end before or after a query spoils it.
INSTANTIATE_TEST_SUITE_P(
    Table, MeterReplies,
    testing::Values(ReplyCase{mW, "?ST%", "0"}, ReplyCase{W, "?ST%", "2"},
                    ReplyCase{mW, "?pw%", "200.80"}, ReplyCase{W, "?pw%", "0.2008"},
                    ReplyCase{mW, "?cala%", "cala=1.0000"}, ReplyCase{W, "?cala%", "cala=1.0000"},
                    ReplyCase{mW, "?calb%", "calb=+0.0000"}, ReplyCase{W, "?calb%", "calb=+0.0000"},
                    ReplyCase{mW, "?offset%", "offset=0.0000"},
                    ReplyCase{W, "?offset%", "offset=0.0000"}, ReplyCase{mW, "saveall%", "SAVED"},
                    ReplyCase{mW, "zero%", none}, ReplyCase{mW, "deloft%", none},
                    ReplyCase{mW, "cala=1000%", none}, ReplyCase{mW, "calb=+0000%", none},
                    ReplyCase{mW, "?PW%", none}, ReplyCase{mW, "\r\n?pw%", none},
                    ReplyCase{mW, "?pw%\r\n", none}, ReplyCase{mW, "bogus%", none},
                    ReplyCase{mW, "%", none}));

// Holds a list of commands, the two parameters expected after it and the power text that follows
// from them.
struct ParameterCase {
    SimUnit unit;
    std::vector<std::string> commands;
    double cala;
    double calb;
    std::string power;
};

void PrintTo(const ParameterCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.commands);
}

class ParameterCommands : public testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterCommands, SetTheParametersThatThePowerFollows) {
    const auto& c = GetParam();
    auto model = modelAfter(c.commands, SimOptions::deterministic(c.unit));
    EXPECT_DOUBLE_EQ(model.cala(), c.cala);
    EXPECT_DOUBLE_EQ(model.calb(), c.calb);
    EXPECT_EQ(answer(model, "?pw%"), c.power);
}

// The digits are thousandths: 1053 is 1.053. Power is 200.8 times cala, plus calb times 100 in mW
// but calb itself in W. So cala 1.053 gives 211.44, calb -0.012 gives 200.8 - 1.2 = 199.60 in mW
// and 0.2008 - 0.012 = 0.1888 in W. The malformed commands of a row all go to one model, so the
// defaults have to survive every one of them.
INSTANTIATE_TEST_SUITE_P(
    Table, ParameterCommands,
    testing::Values(ParameterCase{mW, {"cala=1053%"}, 1.053, 0.0, "211.44"},
                    ParameterCase{mW, {"cala=00001053%"}, 1.053, 0.0, "211.44"},
                    ParameterCase{mW, {"cala=0025%"}, 0.025, 0.0, "5.02"},
                    ParameterCase{mW, {"cala=-004%"}, -0.004, 0.0, "-0.80"},
                    ParameterCase{mW, {"cala=12345%"}, 12.345, 0.0, "2478.88"},
                    ParameterCase{mW, {"calb=-0012%"}, 1.0, -0.012, "199.60"},
                    ParameterCase{mW, {"calb=+0004%"}, 1.0, 0.004, "201.20"},
                    ParameterCase{mW, {"calb=1234%"}, 1.0, 1.234, "324.20"},
                    ParameterCase{mW, {"calb=-0012%", "calb=00000%"}, 1.0, 0.0, "200.80"},
                    ParameterCase{mW, {"calb=-10000%"}, 1.0, -10.0, "-799.20"},
                    ParameterCase{W, {"calb=-0012%"}, 1.0, -0.012, "0.1888"},
                    ParameterCase{W, {"cala=1250%"}, 1.25, 0.0, "0.2510"},
                    // Malformed or out of what the answers can spell: the meter ignores them.
                    ParameterCase{mW,
                                  {"cala=%", "cala=10x3%", "cala=+-1%", "cala= 1053%",
                                   "cala=100000%", "cala=-10000%", "cala=1.053%", "CALA=1053%",
                                   "cala=1053"},
                                  1.0,
                                  0.0,
                                  "200.80"},
                    ParameterCase{mW,
                                  {"calb=%", "calb=--12%", "calb=+%", "calb=100000%",
                                   "calb=-100000%", "calb=-0.012%", "calb=99999999999999999999%"},
                                  1.0,
                                  0.0,
                                  "200.80"}));

// Here laserPower replaces the default of the options; offsetReply and power are what the meter
// answers after the commands.
struct ZeroCase {
    SimUnit unit;
    double laserPower;
    std::vector<std::string> commands;
    std::string offsetReply;
    std::string power;
};

void PrintTo(const ZeroCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.commands) << " at " << c.laserPower;
}

class ZeroCommands : public testing::TestWithParam<ZeroCase> {};

TEST_P(ZeroCommands, MoveTheOffsetWithinWhatItsAnswerCanSpell) {
    const auto& c = GetParam();
    auto options = SimOptions::deterministic(c.unit);
    options.laserPower = c.laserPower;
    auto model = modelAfter(c.commands, options);
    EXPECT_EQ(answer(model, "?offset%"), c.offsetReply);
    EXPECT_EQ(answer(model, "?pw%"), c.power);
}

// With no laser the mW meter still reads 0.80, so zeroing sets -0.800. With calb -0.012 it reads
// 0.8 - 1.2 = -0.4, and the offset is 0.4000. Where the reading is too large the offset stops at
// its limit and the rest remains: 200.8 - 9.999 gives 190.80, and -29.2 + 9.9999 gives -19.20. In
// W, 0.0008 is rounded to a step of 0.001, leaving -0.0002.
INSTANTIATE_TEST_SUITE_P(
    Table, ZeroCommands,
    testing::Values(ZeroCase{mW, 0.0, {"zero%"}, "offset=-0.800", "0.00"},
                    ZeroCase{mW, 0.0, {"calb=-0012%", "zero%"}, "offset=0.4000", "0.00"},
                    ZeroCase{mW, 0.0, {"zero%", "deloft%"}, "offset=0.0000", "0.80"},
                    ZeroCase{mW, 200.0, {"zero%"}, "offset=-9.999", "190.80"},
                    ZeroCase{mW, 0.0, {"calb=-0300%", "zero%"}, "offset=9.9999", "-19.20"},
                    // A negative offset keeps three decimals, a W meter's zero one of 1 mW steps.
                    ZeroCase{W, 0.0, {"zero%"}, "offset=-0.001", "-0.0002"}));

// Whatever the meter holds, its answers fit in one read and carry the value where laserpower
// reads it.
TEST(MeterModel, AnswersFitThePositionsTheProgramReads) {
    // Takes the parameters to their longest spellings, with both signs, and zeroes from several of
    // them, since the width of a reply is what could break the positions.
    const std::vector<std::vector<std::string>> states{{},
                                                       {"cala=1053%"},
                                                       {"cala=9999%"},
                                                       {"cala=99999%"},
                                                       {"cala=-9999%"},
                                                       {"cala=0%"},
                                                       {"calb=99999%"},
                                                       {"calb=-99999%"},
                                                       {"calb=-0012%", "zero%"},
                                                       {"zero%"},
                                                       {"calb=-99999%", "zero%"},
                                                       {"cala=99999%", "zero%"}};
    for (const auto unit : {mW, W}) {
        // 1e9 drives the reading far past what the power reply can show, which exercises the clamp
        // at 99999 expected below.
        for (const double laserPower : {0.0, 200.0, 1e9}) {
            for (const auto& commands : states) {
                auto options = SimOptions::deterministic(unit);
                options.laserPower = laserPower;
                auto model = modelAfter(commands, options);
                SCOPED_TRACE(testing::PrintToString(commands) + " at " +
                             std::to_string(laserPower));

                for (const auto* query : {"?ST%", "?pw%", "?cala%", "?calb%", "?offset%"}) {
                    // The longest reply of the tables above, "offset=-9.999", has exactly 13
                    // characters.
                    EXPECT_LE(answer(model, query).size(), 13u) << query;
                }
                const auto power = numberFrom(answer(model, "?pw%"), 1);
                ASSERT_TRUE(power.has_value());
                // 0.005 is half of the last digit in mW, where the reply has two decimals.
                EXPECT_NEAR(*power, std::clamp(model.reading(), -99999.0, 99999.0), 0.005);

                const std::string cala = answer(model, "?cala%");
                ASSERT_GE(cala.size(), 10u);
                if (model.cala() >= 0.0 && model.cala() < 10.0) {
                    // Only the first ten characters are read: "cala=1.0530" is cut to
                    // "cala=1.053", and position 6 gives 1.053. That loses nothing, as cala moves
                    // in thousandths. A minus sign or a second digit before the point would push a
                    // decimal out of the cut, hence the limits on the value.
                    EXPECT_EQ(numberFrom(cala.substr(0, 10), 6), model.cala()) << cala;
                }
                EXPECT_EQ(numberFrom(answer(model, "?calb%"), 6), model.calb());

                const std::string offset = answer(model, "?offset%");
                EXPECT_GE(offset.size(), 12u) << offset;
                // "offset=" takes seven characters, so the number starts at position 8. It must
                // equal the stored offset exactly: the meter may not hold more digits than it
                // tells.
                EXPECT_EQ(numberFrom(offset, 8), model.offset()) << offset;
            }
        }
    }
}

TEST(MeterModel, DriftFollowsTheInjectedClock) {
    auto now = std::chrono::steady_clock::time_point{};
    auto options = SimOptions::deterministic();
    options.driftPerMinute = 0.5;
    // The lambda refers to the local variable, so moving now on moves the model's time without
    // waiting. The variable has to outlive the model, as its place above the model ensures.
    options.clock = [&now] { return now; };
    auto model = modelAfter({"cala=2000%"}, options);
    EXPECT_EQ(answer(model, "?pw%"), "401.60");

    now += std::chrono::minutes(2);
    // Two minutes at 0.5 add 1.0 before cala is applied: (200.8 + 1.0) * 2 = 403.6. Drift added
    // after cala would give 402.6.
    EXPECT_EQ(answer(model, "?pw%"), "403.60");
    EXPECT_DOUBLE_EQ(model.reading(), 403.6);
}

TEST(MeterModel, NoiseIsRepeatableForASeedAndCentredOnTheReading) {
    auto options = SimOptions::forUnit(mW);
    // Without drift the readings do not depend on how long the test takes, and noise is all that
    // varies.
    options.driftPerMinute = 0.0;
    options.seed = 7;
    MeterModel first(options);
    MeterModel second(options);
    options.seed = 8;
    MeterModel otherSeed(options);

    std::vector<double> readings;
    bool otherSeedDiffers = false;
    for (int i = 0; i < 200; ++i) {
        const std::string reply = answer(first, "?pw%");
        // The two models are asked in step, so equal seeds have to give equal noise at every
        // query, not just at the first.
        ASSERT_EQ(answer(second, "?pw%"), reply);
        // One difference in 200 is enough: replies are rounded to two decimals, so even unlike
        // noise may give the same text now and then.
        otherSeedDiffers = otherSeedDiffers || answer(otherSeed, "?pw%") != reply;
        readings.push_back(numberFrom(reply, 1).value());
    }
    EXPECT_TRUE(otherSeedDiffers);

    double sum = 0.0;
    for (const double reading : readings) {
        sum += reading;
    }
    const double mean = sum / static_cast<double>(readings.size());
    double squares = 0.0;
    for (const double reading : readings) {
        squares += (reading - mean) * (reading - mean);
    }
    // Noise of 0.3 over 200 readings puts the mean's standard error near 0.02, so 0.1 is wide
    // enough for chance but not for a real bias.
    EXPECT_NEAR(mean, 200.8, 0.1);
    // Divides by n - 1 for the sample deviation. Its own standard error is about 0.015 here, a
    // quarter of the tolerance.
    EXPECT_NEAR(std::sqrt(squares / static_cast<double>(readings.size() - 1)), 0.3, 0.06);
    // reading() gives the value without noise, even after 200 noisy replies.
    EXPECT_DOUBLE_EQ(first.reading(), 200.8);
}

TEST(MeterModel, RejectsALaserPowerThatIsNoNumber) {
    MeterModel model(SimOptions::deterministic());
    EXPECT_THROW(model.setLaserPower(std::nan("")), std::invalid_argument);
    model.setLaserPower(50.0);
    // The model is still usable after the refusal and takes the next valid power: 50 plus the 0.8
    // it reads without a laser.
    EXPECT_EQ(answer(model, "?pw%"), "50.80");
}

} // namespace
} // namespace meter_model_test

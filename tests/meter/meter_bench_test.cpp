// SPDX-License-Identifier: MIT
// The bench with no window: two (or more) simulated meters on pseudo-terminals, ticked by hand,
// their reports heard with their places on the bench, the same-device rule and the bound, a lost
// meter that touches no other, each meter's pace, the start gate, and a bench that stays as it is
// while locked.
#include "c_format.h"
#include "fake_clock.h"
#include "meter_bench.h"
#include "meter_reports.h"
#include "meter_simulator.h"
#include "overloaded.h"
#include "port_meter.h"
#include "prompt_meter.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace meter_bench_test {
namespace {

using namespace std::chrono_literals;

// Every bench event written down as a line, the meter's reports by kind alone.
class BenchEvents final : public MeterBench::Listener {
public:
    // Several tests clear this just before the step they examine, so that a comparison with the
    // whole list covers that step alone.
    std::vector<std::string> lines;
    std::vector<BenchEvent> events;

    // The visit has no catch-all branch, so a new kind of bench event stops this from compiling
    // until it is given a line of its own.
    void heard(const BenchEvent& event) override {
        events.push_back(event);
        lines.push_back(std::visit(
            Overloaded{
                [](const BenchReport& e) {
                    // A throwaway MeterReports words the single report, and the meter's place goes
                    // in front, as in "0 unit mW". front() needs at least one line to have been
                    // written for the report.
                    MeterReports one;
                    one.heard(e.report);
                    return std::to_string(e.meter) + " " + one.lines.front();
                },
                [](const MeterAddedEvent& e) { return "added " + std::to_string(e.meter); },
                [](const MeterRemovedEvent& e) {
                    return "removed " + std::to_string(e.meter) + " " + e.port;
                },
                [](const MeterRefusedEvent& e) {
                    // A refusal without a reason stands for an opening that failed, written as
                    // "refused COM7: its opening".
                    return "refused COM" + std::to_string(e.portNumber) + ": " +
                           e.why.value_or("its opening");
                },
                [](const RatioEvent& e) {
                    // An event without a ratio is what the bench tells when the ratio is dropped,
                    // as when one of its two meters is removed.
                    return e.ratio ? "ratio " + std::to_string(e.ratio->numerator) + "/" +
                                         std::to_string(e.ratio->denominator)
                                   : std::string("no ratio");
                },
                [](const TickedEvent& e) { return "ticked " + std::to_string(e.meter); },
            },
            event));
    }
    // Matches a whole line, not a part of one, so the place on the bench must be right too.
    bool has(const std::string& line) const {
        return std::ranges::find(lines, line) != lines.end();
    }
    // The readings heard, "meter power", in order.
    std::vector<std::string> readings() const {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.find(" reading ") != std::string::npos) {
                // Cuts the time off, so "0 reading 20 at ..." becomes "0 reading 20". A line
                // without " at " would be kept whole, since substr then runs to its end.
                found.push_back(line.substr(0, line.find(" at ")));
            }
        }
        return found;
    }
};

// The simulators stand ready as COM1 (milliwatts) and COM2 (watts), but the bench starts empty: a
// test puts on it the ports it needs. Places on the bench count from 0, port numbers from 1.
class Bench : public ::testing::Test {
protected:
    Bench() {
        for (const SimUnit unit : {SimUnit::Milliwatt, SimUnit::Watt}) {
            addSimulator(unit);
        }
        // With the timers off a meter moves on by tick() alone, which lets a test script a reply
        // before the tick that asks for it.
        bench.setTicking(false);
        bench.subscribe(heard);
    }
    // Members are destroyed in reverse order, heard before bench, so the listener has to be taken
    // off while both still exist.
    ~Bench() override { bench.unsubscribe(heard); }

    MeterSimulator& addSimulator(SimUnit unit = SimUnit::Milliwatt) {
        simulators.push_back(std::make_unique<MeterSimulator>(SimOptions::deterministic(unit)));
        // The size after the push is the port number: the third simulator becomes COM3 and sits at
        // simulators[2]. tick() and read() rely on this offset of one.
        simulators.back()->linkAs(portsDir.path().toStdString(), int(simulators.size()));
        return *simulators.back();
    }

    // COM`number` (simulated by simulators[number - 1]) on the bench, not yet ticked.
    void add(int number) {
        // Taken before the request, because add() on the bench merely starts an opening. The meter
        // counts from the moment the opening ends, which needs the event loop to run.
        const std::size_t before = bench.meterCount();
        const std::optional<std::string> refused = bench.add(number);
        // A failed ASSERT leaves this helper but not the test that called it, which runs on with a
        // meter too few.
        ASSERT_FALSE(refused) << *refused;
        ASSERT_TRUE(eventsUntil([&] { return bench.meterCount() == before + 1; }))
            << "COM" << number << " was not opened";
    }

    // Ticks of the bench's meter `meter` as its timer gives them, each reply taken in.
    void tick(std::size_t meter, int count = 1) {
        // The simulator is found by port number and not by place, since the two part ways after a
        // removal: with COM1 and COM3 left, place 1 is port 3 and so simulators[2].
        const int number = bench.meter(meter).portNumber();
        for (int i = 0; i < count; ++i) {
            bench.tick(meter);
            // Looked up anew after each tick, as the tick itself may lose the meter. Without a
            // held meter there is no session to read a reply from, and the tick stands alone.
            if (SerialMeter* held = dynamic_cast<PortMeter&>(bench.meter(meter)).held()) {
                completeReadOf(held->session().port(), *simulators[std::size_t(number - 1)]);
            }
        }
    }

    // COM`number` added and past its status query.
    void addAndHear(int number) {
        add(number);
        // The meter just added is the last one, hence the count less one. Two ticks are enough for
        // its unit to be reported.
        tick(bench.meterCount() - 1, 2);
    }

    // One accepted reading of the bench's meter `meter`.
    void read(std::size_t meter, double power) {
        // Time moves on first, so that successive readings do not share one moment.
        clock.advance(100ms);
        std::string reply = cFormat("%.6f", power);
        // Brings the reply to 13 characters: "20.000000" has 9 and gets four spaces. A longer text
        // would be cut, so keep the powers small.
        reply.resize(13, ' ');
        simulators[std::size_t(bench.meter(meter).portNumber() - 1)]->scriptReply("?pw%", reply);
        tick(meter, 2);
    }

    // The directories and the clock are declared ahead of the bench because its initializer uses
    // them, and they outlive it for the same reason.
    QTemporaryDir portsDir;
    QTemporaryDir systemDir;
    FakeClock clock;
    std::vector<std::unique_ptr<MeterSimulator>> simulators;
    // The bench is built before any port is linked into the directory, so these tests need a port
    // to be looked up when it is added, not when the bench is made.
    MeterBench bench{clock, PortMap::fromDirectory(portsDir.path()), "laserpower bench-test",
                     systemDir.path()};
    BenchEvents heard;
};

TEST_F(Bench, ReportsEachMetersReadingsWithItsPlaceAndTheRatioFromTheNewest) {
    EXPECT_FALSE(bench.readyToRecord()) << "an empty bench records nothing";
    addAndHear(1);
    addAndHear(2);
    EXPECT_EQ(heard.lines.front(), "added 0");
    EXPECT_TRUE(heard.has("added 1"));
    EXPECT_TRUE(heard.has("0 unit mW"));
    EXPECT_TRUE(heard.has("1 unit W"));
    EXPECT_TRUE(heard.has("ticked 1"));
    EXPECT_EQ(bench.colours(), (std::vector{kMeterColours[0], kMeterColours[1]}));

    // The ratio is set by places, numerator first, and ratioChoice() gives it back by port names:
    // {1, 0} is COM2 over COM1.
    ASSERT_TRUE(bench.setRatio(RatioMeters{1, 0}));
    EXPECT_EQ(heard.lines.back(), "ratio 1/0");
    EXPECT_EQ(bench.ratioChoice(), (RatioChoice{"COM2", "COM1"}));
    heard.lines.clear();
    read(0, 20.0);
    // Overtaken by the next reading. Were it still used, the ratio would be 0.005 W over 20 mW,
    // 0.25; with the units left unconverted, 0.004 over 20 would give 0.0002.
    read(1, 0.005);
    read(1, 0.004);
    // Powers are written to 17 significant digits, which shows the nearest double to 0.005 while
    // 20 stays short.
    EXPECT_EQ(heard.readings(),
              (std::vector<std::string>{"0 reading 20", "1 reading 0.0050000000000000001",
                                        "1 reading 0.0040000000000000001"}));
    ASSERT_TRUE(bench.readings().newest(1));
    EXPECT_EQ(bench.readings().newest(1)->unit, PowerUnit::Watt);
    ASSERT_TRUE(bench.readings().ratioFraction());
    EXPECT_DOUBLE_EQ(*bench.readings().ratioFraction(), 0.2) << "4 mW over 20 mW, units converted";
}

TEST_F(Bench, RefusesAPortWhoseDeviceIsOnTheBenchAndAMeterBeyondItsBound) {
    addAndHear(1);
    // A second name for COM1's device, so the refusal has to come from comparing devices, as the
    // port numbers differ.
    std::filesystem::create_symlink(simulators[0]->devicePath(),
                                    portsDir.path().toStdString() + "/COM9");
    const struct {
        int port;
        const char* why;
    } cases[] = {
        {1, "COM1 is on the bench already."},
        {9, "COM9 is COM1's device, on the bench already."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bench.add(c.port), c.why);
    }
    // The fixture made two simulators, so six more bring COM3 to COM8. With COM1 on the bench
    // already, the loop below adds seven meters and fills all eight places.
    while (simulators.size() < kMaxBenchMeters) {
        addSimulator();
    }
    for (int number = 2; number <= int(kMaxBenchMeters); ++number) {
        add(number);
    }
    addSimulator();
    // COM9 was refused above as COM1's device; on a full bench the bound is the reason given.
    EXPECT_EQ(bench.add(int(kMaxBenchMeters) + 1), "A bench holds 8 meters at the most.");
    EXPECT_EQ(bench.meterCount(), kMaxBenchMeters);
    // Holds while there are exactly as many colours as places and they are handed out in their
    // order.
    EXPECT_EQ(bench.colours(), std::vector(kMeterColours.begin(), kMeterColours.end()))
        << "each meter in a colour of its own";
}

TEST_F(Bench, AnOpeningThatFailsIsReportedAndLeavesTheBenchAsItWas) {
    addAndHear(1);
    ASSERT_FALSE(bench.add(7)) << "no device is known only once it is opened";
    // The failure arrives as an event, after add() has accepted the port, so a caller that looks
    // at the return value alone would miss it.
    ASSERT_TRUE(eventsUntil([&] { return heard.has("refused COM7: its opening"); }));
    EXPECT_EQ(bench.meterCount(), 1u);
    // A failed port must also leave the list of pending openings, or it would seem to be opening
    // still.
    EXPECT_TRUE(bench.portsOpening().empty());
}

TEST_F(Bench, AMeterLostForgetsItsNewestReadingAndTouchesNoOther) {
    addAndHear(1);
    addAndHear(2);
    ASSERT_TRUE(bench.setRatio(RatioMeters{1, 0}));
    read(0, 20.0);
    read(1, 0.004);
    ASSERT_TRUE(bench.readings().ratioFraction());
    EXPECT_TRUE(bench.readyToRecord());

    simulators[1]->setFault(SimFault::HangUp);
    // Losing the link may take several ticks. The loop gives up after 20 rounds, 4 seconds of the
    // fake clock, and the assertion after it catches a link that never changed.
    for (int i = 0; i < 20 && bench.meter(1).linkState() == MeterLinkState::Answering; ++i) {
        clock.advance(200ms);
        tick(1);
    }
    ASSERT_EQ(bench.meter(1).linkState(), MeterLinkState::Unplugged);
    EXPECT_TRUE(heard.has("1 link unplugged"));
    EXPECT_FALSE(heard.has("0 link unplugged"));
    EXPECT_FALSE(bench.readings().newest(1)) << "a lost meter's reading stands for nothing";
    ASSERT_TRUE(bench.readings().newest(0));
    EXPECT_EQ(bench.readings().newest(0)->power, 20.0);
    EXPECT_FALSE(bench.readings().ratioFraction());
    EXPECT_EQ(bench.ratio(), (RatioMeters{1, 0})) << "the ratio waits for its meter";
    EXPECT_TRUE(bench.readyToRecord()) << "a run leaves a lost meter's cells empty";

    read(0, 21.0);
    EXPECT_EQ(bench.meter(0).linkState(), MeterLinkState::Answering);
    EXPECT_EQ(bench.readings().newest(0)->power, 21.0);
}

TEST_F(Bench, FollowsEachMetersPaceOnItsOwnTimer) {
    // Switched on before any meter is there, so this also covers a timer started as its meter
    // joins.
    bench.setTicking(true);
    addAndHear(1);
    addAndHear(2);
    EXPECT_TRUE(bench.ticking(0));
    EXPECT_TRUE(bench.ticking(1));
    EXPECT_EQ(bench.tickInterval(0), 200ms);
    EXPECT_EQ(bench.tickInterval(1), 200ms);

    // A zero calibration waits for the meter at a slower pace.
    bench.meter(1).calibrateZero();
    tick(1);
    ASSERT_TRUE(heard.has("1 pace 1000"));
    EXPECT_EQ(bench.tickInterval(1), 1000ms);
    EXPECT_EQ(bench.tickInterval(0), 200ms) << "the other meter keeps its pace";

    bench.setTicking(false);
    EXPECT_FALSE(bench.ticking(0));
    EXPECT_FALSE(bench.ticking(1));
}

TEST_F(Bench, StartsARunOnlyOnceEveryMeterAddedHasToldItsUnit) {
    // The rule depends on the place: the first meter may still be silent, a later one must have
    // told its unit. COM1 is therefore left without a tick before the first check.
    add(1);
    EXPECT_TRUE(bench.readyToRecord()) << "the first meter starts a run once it answers";
    add(2);
    EXPECT_FALSE(bench.readyToRecord()) << "COM2 has not told its unit";
    tick(1, 2);
    EXPECT_TRUE(bench.readyToRecord()) << "COM2 told its unit by its status";
    // Losing the meter at place 0 blocks a run, whereas in the test of a lost meter above the loss
    // of place 1 did not.
    simulators[0]->setFault(SimFault::HangUp);
    for (int i = 0; i < 20 && bench.meter(0).linkState() == MeterLinkState::Answering; ++i) {
        clock.advance(200ms);
        tick(0);
    }
    EXPECT_FALSE(bench.readyToRecord()) << "no run without its first meter";
}

TEST_F(Bench, RemovingAMeterMovesTheLaterOnesUpAndFreesItsColour) {
    addSimulator();
    addAndHear(1);
    addAndHear(2);
    addAndHear(3);
    // The ratio takes places 1 and 2, COM2 over COM3, so removing COM2 takes its numerator away
    // and the ratio goes with it.
    ASSERT_TRUE(bench.setRatio(RatioMeters{1, 2}));
    heard.lines.clear();

    // remove() returns the reason for a refusal, so an empty result means the meter is gone.
    EXPECT_FALSE(bench.remove(1));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"removed 1 COM2", "no ratio"}));
    EXPECT_EQ(bench.portNumbers(), (std::vector{1, 3}));
    EXPECT_EQ(bench.colours(), (std::vector{kMeterColours[0], kMeterColours[2]}))
        << "COM3 keeps its colour";
    EXPECT_FALSE(bench.ratio());
    // Place 1 now leads to COM3's simulator, and the report must carry the new place as well.
    read(1, 3.0);
    EXPECT_EQ(heard.readings(), std::vector<std::string>{"1 reading 3"}) << "COM3 is meter 1 now";

    add(2);
    // COM2 comes back at the end, at place 2. Colours 0 and 2 are taken, so it gets the first free
    // one, 1, and not the next unused one, 3.
    EXPECT_EQ(bench.colour(2), kMeterColours[1]) << "the colour COM2 left goes to the next";
    EXPECT_TRUE(bench.remove(5)) << "no such meter";
}

TEST_F(Bench, StaysAsItIsWhileLocked) {
    addAndHear(1);
    addAndHear(2);
    bench.setLocked(true);
    heard.lines.clear();
    const std::string why = "The bench stays as it is while a run records it.";
    // Makes COM3 a real port, which leaves the lock as the one reason to refuse it.
    addSimulator();
    EXPECT_EQ(bench.add(3), why);
    EXPECT_EQ(bench.remove(1), why);
    EXPECT_FALSE(bench.setRatio(RatioMeters{1, 0}));
    EXPECT_TRUE(heard.lines.empty());
    EXPECT_EQ(bench.meterCount(), 2u);

    bench.setLocked(false);
    // The same ratio and removal now succeed, which shows that nothing but the lock stood in their
    // way.
    EXPECT_TRUE(bench.setRatio(RatioMeters{1, 0}));
    EXPECT_FALSE(bench.remove(1));
}

TEST_F(Bench, AMeterOpenedAfterTheBenchWasLockedIsRefusedAndLetGo) {
    addAndHear(1);
    // Held by another program, COM2 is joined through it, which takes its answer.
    MeterBench holder{clock, PortMap::fromDirectory(portsDir.path()), "laserpower holder",
                      systemDir.path()};
    holder.setTicking(false);
    ASSERT_FALSE(holder.add(2));
    // Finishes the holder's opening before the bench asks for COM2, so that the bench finds the
    // port held and has to join.
    holder.completePendingOpenings();
    ASSERT_EQ(holder.meterCount(), 1u);
    // Joining needs an answer from the holder by way of the event loop, so the opening is still
    // pending when the lock is set below. That gap is what this test is about.
    ASSERT_FALSE(bench.add(2));
    ASSERT_EQ(bench.portsOpening(), std::vector{2});
    bench.setLocked(true);
    ASSERT_TRUE(eventsUntil([&] { return bench.portsOpening().empty(); }));
    EXPECT_TRUE(heard.has("refused COM2: The bench stays as it is while a run records it."));
    EXPECT_EQ(bench.meterCount(), 1u);

    bench.setLocked(false);
    add(2);
    EXPECT_TRUE(bench.meter(1).isShared()) << "joined through its holder once more";
}

// COM1, joined through another program, is heard from later than COM2, opened here: the bench is
// still COM1, COM2, as asked.
TEST_F(Bench, TakesItsMetersInTheOrderTheyWereAddedWhicheverOpensFirst) {
    MeterBench holder{clock, PortMap::fromDirectory(portsDir.path()), "laserpower holder",
                      systemDir.path()};
    holder.setTicking(false);
    ASSERT_FALSE(holder.add(1));
    holder.completePendingOpenings();
    ASSERT_EQ(holder.meterCount(), 1u);
    ASSERT_FALSE(bench.add(1));
    ASSERT_FALSE(bench.add(2));
    ASSERT_TRUE(eventsUntil([&] { return bench.meterCount() == 2; }));
    EXPECT_EQ(bench.portNumbers(), (std::vector{1, 2}));
    // Confirms that the two openings really took different routes, without which the order above
    // would prove little.
    EXPECT_TRUE(bench.meter(0).isShared());
    EXPECT_FALSE(bench.meter(1).isShared());
}

// A listener that takes another off while both are told: the other hears nothing more.
TEST_F(Bench, AListenerThatLeftIsToldNothingMore) {
    BenchEvents late;
    struct Leaver final : MeterBench::Listener {
        Leaver(MeterBench& bench, MeterBench::Listener& other) : bench(bench), other(other) {}
        // Runs for whatever event comes, so it may name a listener that is off already, and
        // unsubscribe() has to bear that.
        void heard(const BenchEvent& /*event*/) override { bench.unsubscribe(other); }
        MeterBench& bench;
        MeterBench::Listener& other;
    } leaver{bench, late};
    // Must be subscribed ahead of late: the other way round, late would have heard the event
    // before it was taken off.
    bench.subscribe(leaver);
    bench.subscribe(late);
    add(1);
    EXPECT_TRUE(late.lines.empty());
    EXPECT_TRUE(heard.has("added 0"));
    // leaver is a local and ends before the fixture's bench, which must not keep a reference to
    // it.
    bench.unsubscribe(leaver);
}

} // namespace
} // namespace meter_bench_test

// SPDX-License-Identifier: MIT
// One meter, many programs: the holder serves what it hears to every program that joined, takes
// their procedures one at a time, and drops a program that misbehaves without the others noticing.
#include "calibration_commands.h"
#include "held_meter.h"
#include "port_meter.h"

namespace meter_sharing_test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// The joined programs run inside the test's own process but speak to the holder over its real
// socket. Two things therefore move a test on: tick() drives the holder and the simulated meter,
// and eventsUntil() lets the event loop carry bytes between holder and programs. What a joined
// program hears must be waited for, while the holder's own reports are there after a tick. These
// names are fixed texts, so the numbers in them belong to no running process.
constexpr const char* kZeroer = "laserpower zero (process 2)";
constexpr const char* kWindow = "laserpower (process 3)";

// Two programs joined to the holder, past its first reading.
class TwoJoined : public HeldMeter {
protected:
    void SetUp() override {
        // Both join before the ticks, so both hear the first reading and start each test with the
        // same lines.
        zeroer = join(kZeroer, zeroerHeard);
        window = join(kWindow, windowHeard);
        tick(4);
    }

    // Declared before the two meters and so destroyed after them: the reports outlast the meters
    // that were joined with them.
    MeterReports zeroerHeard;
    MeterReports windowHeard;
    std::unique_ptr<SharedMeter> zeroer;
    std::unique_ptr<SharedMeter> window;
};

// The three lists of lines are compared whole, through readings, procedures and a lost link. The
// simulator's list of commands shows the other half: joining adds no query on the wire.
TEST_F(HeldMeter, EveryProgramHearsWhatTheHolderHearsWhileTheMeterHearsOnlyTheHoldersQueries) {
    MeterReports zeroerHeard;
    MeterReports windowHeard;
    const auto zeroer = join(kZeroer, zeroerHeard);
    const auto window = join(kWindow, windowHeard);
    EXPECT_EQ(window->holderName(), kHolderName);
    EXPECT_EQ(window->tickInterval(), 200ms);
    EXPECT_EQ(window->portDescription(), "COM1 " + meter.devicePath());

    tick(2);
    // A reading takes two ticks. The power goes from 100.0 to 100.5 in steps of 0.125, which
    // doubles hold exactly, so the cycles do not all report one and the same power.
    for (int cycle = 0; cycle < 5; ++cycle) {
        meter.setLaserPower(100.0 + cycle * 0.125);
        tick(2);
    }
    // One ?ST% at the start and one ?pw% for each of the five cycles. Had the two joined programs
    // asked for themselves, there would be more.
    EXPECT_EQ(meter.commands(), Strings({"?ST%", "?pw%", "?pw%", "?pw%", "?pw%", "?pw%"}));
    EXPECT_EQ(heard.count("reading "), 5u);

    window->refreshPanel();
    // The request has to cross the socket before the holder can act on it. Ticking earlier would
    // spend the ticks on plain readings. The ticks after each request also let that procedure
    // finish, as the next one would otherwise be refused as busy.
    ASSERT_TRUE(eventsUntil([&] { return holder.procedureUnderWay().has_value(); }));
    tick(4);
    zeroer->calibrateGain(100.0);
    ASSERT_TRUE(eventsUntil([&] { return holder.procedureUnderWay().has_value(); }));
    tick(8);
    window->storeParameters();
    ASSERT_TRUE(eventsUntil([&] { return holder.procedureUnderWay().has_value(); }));
    tick(4);
    ASSERT_TRUE(eventsUntil([&] { return heard.count("stored ") == 1; }));
    EXPECT_EQ(heard.count("panel zero offset "), 1u);
    EXPECT_EQ(heard.count("gain calibrated "), 1u);

    meter.setFault(SimFault::Silent);
    tick(8);
    meter.setFault(SimFault::None);
    tick(4);
    EXPECT_TRUE(heard.has("link lost"));
    EXPECT_TRUE(heard.has("link answering"));

    // The holder's lines are written at once, the others arrive through the socket. Waiting for at
    // least as many lines, and not for exactly as many, leaves a surplus line to the comparison
    // below, which then shows it.
    ASSERT_TRUE(eventsUntil([&] {
        return zeroerHeard.lines.size() >= heard.lines.size() &&
               windowHeard.lines.size() >= heard.lines.size();
    }));
    EXPECT_EQ(zeroerHeard.lines, heard.lines);
    EXPECT_EQ(windowHeard.lines, heard.lines);
    // The joined program answers these from what the holder told it; it has asked the meter
    // nothing.
    EXPECT_EQ(window->linkState(), MeterLinkState::Answering);
    EXPECT_EQ(window->unit(), PowerUnit::Milliwatt);
}

// The start, the result and the end reach everyone, a refusal only the program that was refused.
TEST_F(HeldMeter, AZeroCalibrationOneProgramAsksIsSeenByAllAndRefusesAnotherProgramsProcedure) {
    MeterReports zeroerHeard;
    MeterReports windowHeard;
    const auto zeroer = join(kZeroer, zeroerHeard);
    const auto window = join(kWindow, windowHeard);
    meter.setLaserPower(0.0);
    tick(4);
    // Forgets the start-up queries, so that the list checked at the end holds the calibration's
    // commands alone.
    meter.clearReceived();

    zeroer->calibrateZero();
    // The holder must have the first request before the second is sent. The two programs have
    // separate connections, so otherwise the order of arrival would decide which of them is
    // refused.
    ASSERT_TRUE(eventsUntil([&] { return holder.procedureUnderWay().has_value(); }));
    window->refreshPanel();
    const std::string refusal = std::string("failed The meter is busy with a zero calibration "
                                            "started by ") +
                                kZeroer + ". for " + kWindow;
    ASSERT_TRUE(eventsUntil([&] { return windowHeard.has(refusal); }));
    // A refused procedure is told as ended although it did not start, so a program waiting for the
    // end of what it asked is not left waiting.
    EXPECT_TRUE(windowHeard.has(std::string("ended panel_refresh asked by ") + kWindow));
    window->send(TextCommand{"cala=+0999%"});
    window->storeParameters();
    // Three refusals: the panel refresh, the single command and the store.
    ASSERT_TRUE(eventsUntil([&] { return windowHeard.count(refusal) == 3; }))
        << "a command and a store wait their turn as a procedure does";
    EXPECT_TRUE(windowHeard.has(std::string("ended parameter_store asked by ") + kWindow));
    MeterReports lateHeard;
    const auto late = join("laserpower gain (process 4)", lateHeard);
    // The whole list is compared: a program that joins halfway hears that the procedure started,
    // from the hello, and none of the earlier lines.
    EXPECT_EQ(lateHeard.lines, Strings({std::string("started zero_calibration by ") + kZeroer}))
        << "the hello tells the procedure under way";

    tick(2);
    ASSERT_TRUE(eventsUntil([&] {
        return zeroerHeard.count("ended zero_calibration") == 1 &&
               windowHeard.count("ended zero_calibration") == 1;
    }));
    // Takes the expected command from the conversion itself, so this test checks who hears what
    // and leaves the command's spelling to that function. With the laser at 0 the simulated meter
    // still reads 0.8 mW.
    const std::string command = zeroCalibrationCommandFor(0.8, PowerUnit::Milliwatt);
    const std::string calibrated =
        "zero calibrated " + MeterReports::number(0.8) + ": " + command + " by " + kZeroer;
    const std::string ended = std::string("ended zero_calibration asked by ") + kZeroer;
    for (const MeterReports* reports : {&heard, &zeroerHeard, &windowHeard}) {
        const auto said = [&](const std::string& line) {
            return std::find(reports->lines.begin(), reports->lines.end(), line);
        };
        EXPECT_NE(said(std::string("started zero_calibration by ") + kZeroer),
                  reports->lines.end());
        ASSERT_NE(said(calibrated), reports->lines.end()) << calibrated;
        // Both iterators point into the same list, so the smaller one is the earlier line. A
        // program that stops listening at the end would miss a result told after it.
        EXPECT_LT(said(calibrated), said(ended)) << "the result comes before the end";
    }
    EXPECT_EQ(zeroerHeard.count("failed"), 0u) << "a refusal reaches only the program refused";
    // calb goes to +0000 before the one ?pw% whose reading gives the new command. The refused
    // cala=+0999%, refresh and store left nothing on the wire.
    EXPECT_EQ(meter.commands(), Strings({"deloft%", "calb=+0000%", "?pw%", command}));
}

// The holder must not block while the meter takes its time over a store. The proof is in the order
// of calls: the refusals arrive with no tick after the one that sent the store.
TEST_F(TwoJoined, AStoreIsAStageOfTheCycleWhileTheHolderAnswersEveryProgram) {
    meter.clearReceived();

    window->storeParameters();
    ASSERT_TRUE(eventsUntil([&] { return holder.procedureUnderWay().has_value(); }));
    tick(); // the store goes out; its answer is read once the meter has had 500 ms
    // Three requests fall into the wait, one of them a second store from the program whose store
    // is running: it is refused like the others.
    zeroer->refreshPanel();
    zeroer->storeParameters();
    window->storeParameters();
    // Ends in "for ", so that the name of the program refused can be added and each one's refusals
    // counted apart.
    const std::string busy =
        std::string("failed The meter is busy with a store of its parameters started by ") +
        kWindow + ". for ";
    ASSERT_TRUE(eventsUntil([&] {
        return zeroerHeard.count(busy + kZeroer) == 2 && windowHeard.count(busy + kWindow) == 1;
    })) << "answered while the store is under way";
    // Shows that the refusals came during the wait and not after the store was over.
    EXPECT_EQ(heard.count("stored "), 0u);

    // At 200 ms a tick, three ticks make 600 ms and pass the 500 ms the answer needs; two would
    // make only 400 ms.
    tick(3);
    const std::string ended = std::string("ended parameter_store asked by ") + kWindow;
    ASSERT_TRUE(eventsUntil([&] { return windowHeard.count(ended) == 1; }));
    const auto stored =
        std::find(windowHeard.lines.begin(), windowHeard.lines.end(), "stored SAVED");
    EXPECT_LT(stored, std::find(windowHeard.lines.begin(), windowHeard.lines.end(), ended));
    // Ticks went by without a ?pw%: a query sent now would mix its answer with the one to the
    // store. The next two ticks show that the readings go on afterwards.
    EXPECT_EQ(meter.commands(), Strings({"saveall%"})) << "nothing else while the meter answers";
    tick(2);
    EXPECT_EQ(meter.commands(), Strings({"saveall%", "?pw%"}));
}

TEST_F(TwoJoined, AGainCalibrationThatCannotBeHadIsToldBeforeItsEndAndFreesTheMeter) {

    zeroer->calibrateGain(0.0); // a gain of 0 has no command
    // The reference of 0 is accepted and the procedure starts; the failure comes in the ticks
    // below. Until then the meter counts as busy, as the refusal to the other program shows.
    ASSERT_TRUE(eventsUntil([&] { return holder.procedureUnderWay().has_value(); }));
    window->refreshPanel();
    ASSERT_TRUE(eventsUntil([&] {
        return windowHeard.has(std::string("failed The meter is busy with a gain calibration "
                                           "started by ") +
                               kZeroer + ". for " + kWindow);
    }));
    tick(8);
    const std::string ended = std::string("ended gain_calibration asked by ") + kZeroer;
    ASSERT_TRUE(eventsUntil([&] { return zeroerHeard.has(ended); }));
    const auto failed = std::find_if(zeroerHeard.lines.begin(), zeroerHeard.lines.end(),
                                     [](const std::string& l) { return l.starts_with("failed "); });
    ASSERT_NE(failed, zeroerHeard.lines.end());
    EXPECT_TRUE(failed->starts_with("failed The gain calibration could not be computed"))
        << *failed;
    // The reason comes first, so that a program which stops waiting at the end already knows why
    // it got no result.
    EXPECT_LT(failed, std::find(zeroerHeard.lines.begin(), zeroerHeard.lines.end(), ended));
    // A procedure that failed must free the meter as a finished one does, or each later request
    // would be refused as busy.
    EXPECT_FALSE(holder.procedureUnderWay().has_value());
}

TEST_F(HeldMeter, AProgramThatStopsReadingIsDroppedPastItsBoundWhileTheOthersReceiveEverything) {
    MeterReports windowHeard;
    const auto window = join(kWindow, windowHeard);
    // Connects and reads nothing, so whatever the server sends it piles up.
    const RawClient stalled(server->socketPath());
    ASSERT_TRUE(stalled.connected);
    ASSERT_TRUE(eventsUntil([&] { return server->clientCount() == 2; }));

    // The server hears the holder's reports as a listener. Called through that interface it can be
    // fed readings directly, far faster than ticks would bring them.
    Meter::Listener& served = *server;
    std::size_t sent = 0;
    std::size_t sentBytes = 0;
    // Ends when the server drops the stalled program. The bound of 100,000 readings keeps the test
    // from running on without end if that does not happen.
    while (server->clientCount() == 2 && sent < 100'000) {
        for (int i = 0; i < 1000; ++i, ++sent) {
            const ReadingEvent reading{100.0 + static_cast<double>(sent) / 1024, 1'700'000'000'000};
            served.heard({"COM1", reading});
            sentBytes += static_cast<std::size_t>(encodeMeterEvent(reading).size());
        }
        // The good program has to catch up after each batch. Otherwise its own unread bytes would
        // grow as well and it could be dropped under the same rule.
        ASSERT_TRUE(eventsUntil([&] { return windowHeard.lines.size() == sent; }));
    }
    EXPECT_EQ(server->clientCount(), 1u);
    ASSERT_FALSE(logged.empty());
    // The raw client gave no name, so the server names it by its process, which is the test's own.
    EXPECT_EQ(logged.back(), "Dropped meter_tests (process " + std::to_string(::getpid()) +
                                 "): it left more than 1048576 bytes unread.");
    // The system's socket buffers take bytes too before the server's queue grows, so more than the
    // limit has been sent by the time the program is dropped.
    EXPECT_GT(sentBytes, MeterServer::kClientQueueLimit) << "dropped before its bound was passed";
    EXPECT_FALSE(window->holderGone());
}

TEST_F(HeldMeter, AProgramThatSendsNoRequestIsDroppedWithALineAndTheOthersGoOn) {
    // `why` is the common end of two texts: the log says "it" and then the reason, the failure
    // sent to the program says "you" and then the same words. The last case has no newline at all:
    // the server must act on the 5000 bytes it holds, past the 4096 allowed, and not wait for the
    // line to end.
    const struct {
        const char* what;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"no JSON", "hello\n", "sent no request (the line is no JSON object)."},
        {"an unknown request", "{\"request\":\"fly\"}\n",
         "sent no request (there is no request \"fly\")."},
        {"a command too long",
         "{\"request\":\"send\",\"command\":\"" + std::string(65, 'x') + "\"}\n",
         "sent no request (a command has 1 to 64 bytes)."},
        {"a line without end", std::string(5000, '{'), "sent a line longer than 4096 bytes."},
    };
    MeterReports windowHeard;
    const auto window = join(kWindow, windowHeard);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RawClient client(server->socketPath());
        ASSERT_TRUE(client.write(c.bytes));
        ASSERT_TRUE(eventsUntil([&] { return logged.back().starts_with("Dropped "); }));
        EXPECT_EQ(logged.back(),
                  "Dropped meter_tests (process " + std::to_string(::getpid()) + "): it " + c.why);
        const std::string told = client.readToEnd();
        ASSERT_TRUE(told.ends_with("\n")) << told;
        // Starts behind the newline before the last one. For "a\nbc\n", of size 5, the search from
        // index 3 finds index 1, and the text from 2 on is "bc\n". If there is only one line,
        // rfind gives npos, adding 1 wraps it to 0 and the whole text is taken.
        const std::string lastLine =
            told.substr(told.rfind('\n', told.size() - 2) + 1, told.size() - 1);
        const ParsedEvent reason = parseMeterEvent(QByteArray::fromStdString(lastLine).chopped(1));
        ASSERT_TRUE(reason.event) << lastLine;
        EXPECT_EQ(std::get<FailedEvent>(*reason.event),
                  (FailedEvent{FailureKind::Protocol, "Disconnected: you " + c.why}))
            << "the reason, before the connection closes";
        EXPECT_EQ(server->clientNames(), Strings({kWindow}));
        // Covers the "Dropped" line of this round; otherwise the wait in the next round would be
        // satisfied by it at once, before the next client was dropped.
        logged.push_back("next");
    }
    tick(4);
    EXPECT_TRUE(eventsUntil([&] { return windowHeard.count("reading ") == 1; }));
    EXPECT_FALSE(window->holderGone());
}

TEST_F(HeldMeter, TheLogTellsProgramsThatJoinByTheirNamesAndNotThoseThatOnlyLook) {
    {
        // As `laserpower ports` and the window's port list look who holds a meter.
        SharedMeter look(server->socketPath(), 1, "laserpower (process 7)", kHelloWait,
                         JoinPurpose::Look);
        ASSERT_TRUE(eventsUntil([&] { return look.joined(); }));
    }
    // Waits until the looking program is gone from the server, so that a line about it would stand
    // before the next program's in the log.
    ASSERT_TRUE(eventsUntil([&] { return server->clientCount() == 0; }));
    MeterReports windowHeard;
    auto window = join(kWindow, windowHeard);
    window.reset();
    ASSERT_TRUE(eventsUntil([&] { return server->clientCount() == 0; }));
    // One that says nothing and stays is a program joined all the same, by its process's name.
    const RawClient silent(server->socketPath());
    // A silent client is logged without having sent a hello, and this must happen within 3
    // seconds, less than the usual limit of 5.
    ASSERT_TRUE(eventsUntil([&] { return logged.size() == 3; }, std::chrono::seconds(3)));
    // Compared whole, so a line about the program that only looked would fail here.
    EXPECT_EQ(logged,
              Strings({std::string(kWindow) + " joined.", std::string(kWindow) + " left.",
                       "meter_tests (process " + std::to_string(::getpid()) + ") joined."}));
}

TEST_F(HeldMeter, AProgramWhoseHolderLeavesHearsNothingUnpluggedAndMayTakeItOver) {
    MeterReports windowHeard;
    const auto window = join(kWindow, windowHeard);
    const QString path = server->socketPath();
    server.reset();
    EXPECT_FALSE(QFileInfo::exists(path)) << "the holder takes its socket away";
    ASSERT_TRUE(eventsUntil([&] { return window->holderGone(); }));
    // The end of the holder is no event of the meter: a "link unplugged" here would claim that the
    // device was gone, while only the program holding it has left.
    EXPECT_EQ(windowHeard.lines, Strings{});
    // The last state known, from the hello, is kept.
    EXPECT_EQ(window->linkState(), MeterLinkState::Answering);
}

// A program that joins the meter describes it as the holder does: a browser or a scrape of the
// joined program names the same device.
TEST_F(HeldMeter, AJoinedProgramDescribesTheMeterAsItsHolderDoes) {
    // Reads the same ports folder as the holder, so it finds port 1 held and joins it instead of
    // opening it.
    PortMeter joined(clock, PortMap::fromDirectory(portsDir.path()), kWindow);
    bool opened = false;
    joined.startOpening(1, [&](const PortOpening&) { opened = true; });
    ASSERT_TRUE(eventsUntil([&] { return opened; }));
    ASSERT_TRUE(joined.isShared());
    const HelloEvent holders = server->hello();
    // Two empty device paths would be equal as well, and the comparison below would prove nothing.
    ASSERT_FALSE(holders.device.empty());
    HelloEvent described = joined.hello();
    EXPECT_EQ(described.device, holders.device);
    EXPECT_EQ(described.identity, holders.identity);
    EXPECT_EQ(described.holder, kHolderName);
    EXPECT_EQ(described.port, "COM1");

    // What the holder tells after the hello is told too.
    tick(2);
    // Asked of the holder directly and not over the socket, so the joined program learns the gain
    // only from what the holder tells.
    holder.refreshPanel();
    tick(8);
    ASSERT_TRUE(eventsUntil([&] { return joined.gainAsRead().has_value(); }));
    described = joined.hello();
    EXPECT_EQ(described.gain, holder.gainAsRead());
    EXPECT_EQ(described.device, holders.device);
}

// The web page shows the meter held here by its hello whether or not other programs may join it:
// held but not shared, it names its holder and device as a served one does.
TEST_F(HeldMeter, AMeterHeldButNotSharedDescribesItselfAsAServedOneDoes) {
    MeterSimulator second{SimOptions::deterministic()};
    second.linkAs(portsDir.path().toStdString(), 2);
    // The sockets' folder open to other users: nothing more is served from it.
    ASSERT_TRUE(QFile::setPermissions(runtimeDir.path() + QStringLiteral("/laserpower"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther));
    PortMeter program(clock, PortMap::fromDirectory(portsDir.path()), kWindow);
    // The port opens even though it cannot be shared: no server is not a failed opening.
    ASSERT_EQ(program.open(2).access.result, PortAccess::Result::Free);
    ASSERT_EQ(program.server(), nullptr);
    const HelloEvent hello = program.hello();
    EXPECT_EQ(hello.holder, kWindow);
    EXPECT_EQ(hello.port, "COM2");
    EXPECT_EQ(hello.device, second.devicePath());
    EXPECT_EQ(hello.tickInterval, program.tickInterval());
}

// Two programs joined; the holder ends. The first to tick holds the meter, the other joins it, and
// each is told who ended and who holds the meter now.
TEST_F(HeldMeter, WhenTheHolderEndsEachProgramIsToldWhoEndedAndWhoHoldsTheMeterNow) {
    constexpr const char* kFirst = "laserpower watch (process 2)";
    constexpr const char* kSecond = "laserpower record (process 3)";
    // Subscribes before opening, so that the lines told while joining are heard too. The checks
    // are EXPECT because the lambda returns a program, and GoogleTest's ASSERT works only in
    // functions that return nothing.
    const auto openJoined = [&](const char* name, MeterReports& reports) {
        auto program =
            std::make_unique<PortMeter>(clock, PortMap::fromDirectory(portsDir.path()), name);
        program->subscribe(reports);
        bool opened = false;
        program->startOpening(1, [&](const PortOpening& opening) {
            EXPECT_EQ(opening.access.result, PortAccess::Result::Free);
            opened = true;
        });
        EXPECT_TRUE(eventsUntil([&] { return opened; })) << name;
        EXPECT_TRUE(program->isShared()) << name;
        return program;
    };
    MeterReports firstHeard;
    MeterReports secondHeard;
    const auto first = openJoined(kFirst, firstHeard);
    const auto second = openJoined(kSecond, secondHeard);

    // The server goes first, which tells the joined programs that the holder has left; closing the
    // holder then frees the port for the first of them to open.
    server.reset();
    holder.close();
    ASSERT_TRUE(eventsUntil([&] { return first->joined()->holderGone(); }));
    first->tick();
    // The port is opened beside the event loop.
    ASSERT_TRUE(eventsUntil([&] { return !first->isShared(); }));
    EXPECT_EQ(firstHeard.lines, Strings({"unit mW", std::string("holder ") + kHolderName +
                                                        " ended; the meter is held here now"}));
    // The second program ticks only now that the first holds the meter, so it finds the port taken
    // and joins. Ticking both at once would leave open which of them got it.
    ASSERT_TRUE(eventsUntil([&] { return second->joined()->holderGone(); }));
    second->tick();
    ASSERT_TRUE(eventsUntil([&] { return secondHeard.count("holder ") == 1; }));
    EXPECT_TRUE(second->isShared());
    EXPECT_EQ(second->joined()->holderName(), kFirst);
    // Two unit lines, one for each holder joined: the one that ended and then the first program.
    // The change of holder is told once the new meter is in use.
    EXPECT_EQ(secondHeard.lines, Strings({"unit mW", "unit mW",
                                          std::string("holder ") + kHolderName +
                                              " ended; the meter is held by " + kFirst + " now"}));
    EXPECT_FALSE(secondHeard.has("link unplugged"));
    // Whichever meter is in use, the program's meter names what it says by the program's port.
    EXPECT_EQ(firstHeard.meters, Strings(firstHeard.lines.size(), "COM1"));
    EXPECT_EQ(secondHeard.meters, Strings(secondHeard.lines.size(), "COM1"));
}

} // namespace
} // namespace meter_sharing_test

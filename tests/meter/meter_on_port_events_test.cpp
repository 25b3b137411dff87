// SPDX-License-Identifier: MIT
// What a meter on a port tells its listeners of itself: the end of each opening, and the lines
// about the programs that join and leave it while it is held here. Neither goes to those programs.
#include "held_meter.h"
#include "port_meter.h"

namespace meter_on_port_events_test {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kHere = "laserpower (process 1)";
constexpr const char* kWatcher = "laserpower watch (process 2)";

class MeterOnPortEvents : public testing::Test {
protected:
    MeterOnPortEvents() { meter.linkAs(portsDir.path().toStdString(), 1); }

    // A program's meter on `port`, opened: the lines its listener heard meanwhile and what its
    // caller was told.
    struct Opened {
        std::unique_ptr<MeterOnPort> meter;
        MeterReports heard;
        std::optional<PortOpening> told;
        // The reports its listener had heard when its caller was told.
        std::size_t heardWhenTold = 0;
    };
    std::unique_ptr<Opened> open(const char* name, int port) {
        auto opened = std::make_unique<Opened>();
        opened->meter = meterOnPort(clock, PortMap::fromDirectory(portsDir.path()), name);
        opened->heard.withOwnEvents = true;
        opened->meter->subscribe(opened->heard);
        Opened& o = *opened;
        o.meter->startOpening(port, [&o](const PortOpening& opening) {
            o.told = opening;
            o.heardWhenTold = o.heard.lines.size();
        });
        EXPECT_TRUE(eventsUntil([&o] { return o.told.has_value(); })) << name;
        return opened;
    }

    QTemporaryDir runtimeDir;
    EnvironmentSetting runtime{"XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path())};
    QTemporaryDir portsDir;
    MeterSimulator meter{SimOptions::deterministic()};
    FakeClock clock;
};

TEST_F(MeterOnPortEvents, EachOpeningIsHeardOnceByTheListenersBeforeItsCallerIsTold) {
    const struct {
        const char* name;
        int port;
        const char* line;
        PortAccess::Result access;
        bool device;
    } cases[] = {
        {kHere, 1, "opened", PortAccess::Result::Free, true},
        // Held by the first: joined through it.
        {kWatcher, 1, "opened", PortAccess::Result::Free, true},
        {kWatcher, 7, "not opened", PortAccess::Result::Unavailable, false},
    };
    std::vector<std::unique_ptr<Opened>> programs;
    for (const auto& c : cases) {
        programs.push_back(open(c.name, c.port));
        const Opened& opened = *programs.back();
        ASSERT_TRUE(opened.told);
        EXPECT_EQ(opened.told->access.result, c.access) << c.line;
        EXPECT_EQ(opened.told->device.has_value(), c.device) << c.line;
        EXPECT_EQ(opened.heard.count("opened") + opened.heard.count("not opened"), 1u) << c.line;
        ASSERT_TRUE(opened.heard.has(c.line)) << c.line;
        EXPECT_EQ(opened.heard.lines[opened.heardWhenTold - 1], c.line)
            << "the caller is told last";
    }
    EXPECT_FALSE(programs[0]->meter->isShared());
    EXPECT_TRUE(programs[1]->meter->isShared());
}

TEST_F(MeterOnPortEvents, TheHoldersLogLinesAreItsListenersAndNoOneElses) {
    const auto holder = open(kHere, 1);
    ASSERT_FALSE(holder->meter->isShared());
    auto watcher = open(kWatcher, 1);
    ASSERT_TRUE(watcher->meter->isShared());
    // Told at the joined program's first request, or once it has stayed a second.
    watcher->meter->readParameters();
    const std::string joined = std::string("log ") + kWatcher + " joined.";
    ASSERT_TRUE(eventsUntil([&] { return holder->heard.has(joined); }));

    watcher->meter->close();
    watcher.reset();
    const std::string left = std::string("log ") + kWatcher + " left.";
    ASSERT_TRUE(eventsUntil([&] { return holder->heard.has(left); }));
    EXPECT_EQ(holder->heard.count("log "), 2u);
    EXPECT_EQ(holder->heard.meters.back(), "COM1") << "a line names its meter as any report";

    // A program that joins later hears the holder's state, never its log or its opening.
    const auto late = open("laserpower read (process 4)", 1);
    ASSERT_TRUE(late->meter->isShared());
    late->meter->readParameters();
    ASSERT_TRUE(eventsUntil([&] { return holder->heard.count("log ") == 3; }));
    EXPECT_EQ(late->heard.count("log "), 0u);
    EXPECT_EQ(late->heard.count("opened"), 1u) << "its own opening only";
}

// A holder that cannot serve its meter still has it, and says why in its log.
TEST_F(MeterOnPortEvents, AMeterThatCannotBeSharedSaysWhyInItsLog) {
    // A file where the folder of the user's sockets would be.
    QFile inTheWay(runtimeDir.filePath(QStringLiteral("laserpower")));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    const auto holder = open(kHere, 1);
    ASSERT_EQ(holder->told->access.result, PortAccess::Result::Free);
    EXPECT_FALSE(holder->meter->servedAt().has_value());
    EXPECT_EQ(holder->heard.count("log not shared: "), 1u);
}

} // namespace
} // namespace meter_on_port_events_test

// SPDX-License-Identifier: MIT
// Joining a held meter from the joining side: a clear reason when what answers is no holder this
// program can talk to, found with the event loop, and a holder that starts talking nonsense taken
// for gone, never a crash.
#include "held_meter.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace shared_meter_test {
namespace {

constexpr const char* kHello =
    R"({"event":"hello","protocol":"laserpower-meter","version":1,"holder":"h","port":"COM2",)"
    R"("device":"/dev/ttyUSB0","identity":"","unit":"W","link":"lost","gain":null,)"
    R"("zero_offset":null,"tick_ms":200})"
    "\n";

// A holder played by the test: it says what the test gives it, first thing.
class FakeHolder {
public:
    explicit FakeHolder(const QString& path) { EXPECT_TRUE(m_server.listen(path)); }
    void sayOnJoin(const QByteArray& bytes) {
        QObject::connect(&m_server, &QLocalServer::newConnection, [this, bytes] {
            m_client = m_server.nextPendingConnection();
            m_client->write(bytes);
            m_client->flush();
        });
    }
    QLocalSocket* client() const { return m_client; }

private:
    QLocalServer m_server;
    QLocalSocket* m_client = nullptr;
};

TEST(SharedMeter, JoiningWhatIsNoHolderOfThisVersionFailsWithTheReason) {
    const QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/meter");
    const struct {
        const char* what;
        QByteArray said;
        QString why;
    } cases[] = {
        {"nobody", {}, QStringLiteral("Nobody answers on %1: ")},
        {"silence", "", QStringLiteral("The program on %1 did not say hello within 300 ms.")},
        {"another program", "SSH-2.0-OpenSSH_9.2\n",
         QStringLiteral("The program on %1 sent a line that is no meter event.")},
        {"a reading first",
         R"({"event":"reply","power":1})"
         "\n",
         QStringLiteral("The program on %1 is no laserpower holding a meter.")},
        {"a later version",
         R"({"event":"hello","protocol":"laserpower-meter","version":2})"
         "\n",
         QStringLiteral("The program on %1 speaks version 2 of the meter's protocol; this one "
                        "speaks version 1.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<FakeHolder> holder;
        if (!c.said.isNull()) {
            holder.emplace(path);
            holder->sayOnJoin(c.said);
        }
        SharedMeter meter(path, 2, "laserpower (process 5)", std::chrono::milliseconds(300));
        int settled = 0;
        meter.joinSettled = [&] { ++settled; };
        // Joining fails by itself, with the event loop; nothing waits for the holder.
        ASSERT_TRUE(eventsUntil([&] { return meter.holderGone(); }));
        EXPECT_FALSE(meter.joined());
        EXPECT_TRUE(meter.joinFailure().startsWith(c.why.arg(path)))
            << meter.joinFailure().toStdString();
        // Told once, unless it failed before anyone could listen.
        EXPECT_LE(settled, 1);
        EXPECT_TRUE(settled == 1 || c.said.isNull());
    }
}

// A meter joined to a FakeHolder that said kHello, numbering its port `portNumber`; what it
// reports is heard.
class JoinedMeter {
public:
    // The holder hears the meter with the event loop, so it is told what to say in time.
    explicit JoinedMeter(int portNumber) : meter(path, portNumber, "laserpower (process 5)") {
        holder.sayOnJoin(kHello);
        meter.subscribe(heard);
    }

    const QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/meter");
    FakeHolder holder{path};
    SharedMeter meter;
    MeterReports heard;
};

TEST(SharedMeter, AHolderThatTalksNonsenseAfterItsHelloIsGoneOnce) {
    JoinedMeter joined(2);
    SharedMeter& meter = joined.meter;
    FakeHolder& holder = joined.holder;
    const MeterReports& heard = joined.heard;
    ASSERT_TRUE(eventsUntil([&] { return meter.joined(); }));
    EXPECT_EQ(meter.unit(), PowerUnit::Watt);
    EXPECT_EQ(meter.linkState(), MeterLinkState::Lost);
    EXPECT_EQ(meter.portDescription(), "COM2 /dev/ttyUSB0");
    EXPECT_EQ(meter.gainAsRead(), std::nullopt);

    holder.client()->write(R"({"event":"reading","power":2.5,"time_ms":1})"
                           "\n"
                           R"({"event":"weather","sky":"clear"})"
                           "\n"
                           R"({"event":"reading","power":"lots"})"
                           "\n"
                           R"({"event":"reading","power":3,"time_ms":2})"
                           "\n");
    ASSERT_TRUE(eventsUntil([&] { return meter.holderGone(); }));
    holder.client()->close();
    eventsUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(heard.lines, std::vector<std::string>({"reading 2.5 at 1"}));
    meter.calibrateZero();
}

// Two programs may number the same adapter differently: the holder's COM2 is this program's COM5.
// A failure comes to the program that asked alone, so it is about what this program asked.
TEST(SharedMeter, ReportsNameThePortAsThisProgramNumbersItAndFailuresWhoAsked) {
    JoinedMeter joined(5);
    const MeterReports& heard = joined.heard;
    ASSERT_TRUE(eventsUntil([&] { return joined.meter.joined(); }));
    joined.holder.client()->write(R"({"event":"reading","power":2.5,"time_ms":1})"
                                  "\n"
                                  R"({"event":"failed","kind":"busy","message":"Busy."})"
                                  "\n");
    ASSERT_TRUE(eventsUntil([&] { return heard.lines.size() == 2; }));
    EXPECT_EQ(heard.lines, std::vector<std::string>(
                               {"reading 2.5 at 1", "failed Busy. for laserpower (process 5)"}));
    EXPECT_EQ(heard.meters, std::vector<std::string>({"COM5", "COM5"}));
}

} // namespace
} // namespace shared_meter_test
